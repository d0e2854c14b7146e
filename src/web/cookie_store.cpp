#include "web/cookie_store.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <unordered_set>

#include "text/strings.h"
#include "web/address.h"

namespace quobix::web {

namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

std::int64_t nowSeconds() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::string normalDomain(std::string_view domain) {
    while (domain.starts_with('.')) {
        domain.remove_prefix(1);
    }
    return toLowerAscii(domain);
}

// The character before the matched ending must be a dot. For the domain "example.com",
// "shop.example.com" has one at index 16 - 11 - 1 = 4 and matches; "myexample.com" has "y" at
// index 1 and does not.
bool domainMatches(const Cookie& cookie, std::string_view host) {
    if (host == cookie.domain) {
        return true;
    }
    return cookie.includeSubdomains && host.size() > cookie.domain.size() &&
           host.ends_with(cookie.domain) && host[host.size() - cookie.domain.size() - 1] == '.';
}

// A prefix counts only when it ends at a path boundary: "/shop" covers "/shop" and "/shop/a" but
// not "/shopping", whereas "/shop/" brings its own boundary.
bool pathMatches(std::string_view cookiePath, std::string_view requestPath) {
    if (!requestPath.starts_with(cookiePath)) {
        return false;
    }
    return requestPath.size() == cookiePath.size() || cookiePath.ends_with('/') ||
           requestPath[cookiePath.size()] == '/';
}

// Domain, path and name: what makes a slot. No field of a slot holds a line feed.
std::string slotKey(const Cookie& cookie) {
    return cookie.domain + '\n' + cookie.path + '\n' + cookie.name;
}

bool isAddressLiteral(std::string_view host) {
    return host.find(':') != std::string_view::npos ||
           host.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool withinSite(std::string_view domain, std::string_view site) {
    return domain == site || (domain.size() > site.size() && domain.ends_with(site) &&
                              domain[domain.size() - site.size() - 1] == '.');
}

}  // namespace

std::string cookieSiteOf(std::string_view host) {
    while (host.starts_with('.')) {
        host.remove_prefix(1);
    }
    while (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    if (isAddressLiteral(host)) {
        return std::string(host);
    }
    const auto last = host.rfind('.');
    if (last == std::string_view::npos || last == 0) {
        return std::string(host);
    }
    const auto secondLast = host.rfind('.', last - 1);
    return std::string(secondLast == std::string_view::npos ? host : host.substr(secondLast + 1));
}

// Seven fields parted by tabs, in the order fromNetscapeLine reads them. Nothing is escaped, so a
// tab or line end in a field before the value would shift the fields or split the line when it is
// read back.
std::string toNetscapeLine(const Cookie& cookie) {
    std::string line;
    if (cookie.httpOnly) {
        line += kHttpOnlyPrefix;
    }
    // A cookie valid for subdomains is written with a leading dot, as browsers and libcurl do.
    if (cookie.includeSubdomains) {
        line += '.';
    }
    line += cookie.domain;
    line += cookie.includeSubdomains ? "\tTRUE\t" : "\tFALSE\t";
    line += cookie.path.empty() ? "/" : cookie.path;
    line += cookie.secure ? "\tTRUE\t" : "\tFALSE\t";
    line += std::to_string(cookie.expires);
    line += '\t';
    line += cookie.name;
    line += '\t';
    line += cookie.value;
    return line;
}

std::optional<Cookie> fromNetscapeLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.remove_suffix(1);
    }
    Cookie cookie;
    // Tested before the comment rule below, because this prefix starts with "#" too and HttpOnly
    // cookies would otherwise be skipped as comments.
    if (line.starts_with(kHttpOnlyPrefix)) {
        cookie.httpOnly = true;
        line.remove_prefix(kHttpOnlyPrefix.size());
    } else if (line.empty() || line.starts_with('#')) {
        return std::nullopt;
    }
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // Six tabs are required; whatever follows the sixth is the value, further tabs included.
    for (int i = 0; i < 6; ++i) {
        const auto tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            return std::nullopt;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));  // the value may itself hold anything but a line end

    cookie.domain = normalDomain(fields[0]);
    cookie.includeSubdomains = fields[1] == "TRUE";
    cookie.path = fields[2].empty() ? "/" : std::string(fields[2]);
    cookie.secure = fields[3] == "TRUE";
    // The whole field has to be a number: "12x" stops before its end and an empty field is an
    // error, and either one rejects the line.
    const auto [end, error] =
        std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), cookie.expires);
    // A domain that starts with "#" (a hand-edited ".#host") names no host, and its line
    // would come back from a cookie file as a comment.
    if (error != std::errc() || end != fields[4].data() + fields[4].size() ||
        cookie.domain.empty() || cookie.domain.starts_with('#') || fields[5].empty()) {
        return std::nullopt;
    }
    cookie.name = std::string(fields[5]);
    cookie.value = std::string(fields[6]);
    return cookie;
}

CookieStore& CookieStore::system() {
    static CookieStore store;
    return store;
}

// Expired cookies are left out of the copy but stay in m_cookies until they are replaced or
// removed.
std::vector<Cookie> CookieStore::cookies() const {
    const std::int64_t now = nowSeconds();
    std::lock_guard lock(m_mutex);
    std::vector<Cookie> alive;
    for (const Cookie& cookie : m_cookies) {
        if (!cookie.expiredAt(now)) {
            alive.push_back(cookie);
        }
    }
    return alive;
}

std::vector<Cookie> CookieStore::cookiesForSite(std::string_view host) const {
    const std::string site = cookieSiteOf(toLowerAscii(host));
    const std::int64_t now = nowSeconds();
    std::lock_guard lock(m_mutex);
    std::vector<Cookie> wanted;
    for (const Cookie& cookie : m_cookies) {
        if (!cookie.expiredAt(now) && withinSite(cookie.domain, site)) {
            wanted.push_back(cookie);
        }
    }
    return wanted;
}

std::size_t CookieStore::size() const {
    std::lock_guard lock(m_mutex);
    return m_cookies.size();
}

std::size_t CookieStore::set(Cookie cookie) {
    cookie.domain = normalDomain(cookie.domain);
    if (cookie.path.empty()) {
        cookie.path.push_back('/');  // not `= "/"`: GCC 12 warns falsely (-Wrestrict) on that
    }
    std::size_t dropped = 0;
    bool anyChange = false;
    {
        std::lock_guard lock(m_mutex);
        anyChange = admitLocked(std::move(cookie), dropped);
    }
    if (anyChange) {
        changed();
    }
    return dropped;
}

bool CookieStore::admitLocked(Cookie cookie, std::size_t& dropped) {
    const auto slot = std::find_if(m_cookies.begin(), m_cookies.end(),
                                   [&](const Cookie& c) { return c.sameSlot(cookie); });
    if (slot != m_cookies.end()) {
        if (*slot == cookie) {
            return false;
        }
        *slot = std::move(cookie);
        return true;
    }
    const std::string domain = cookie.domain;
    m_cookies.push_back(std::move(cookie));
    const bool hostFull = ++m_perHost[domain] > kMaxCookiesPerHost;
    if (!hostFull && m_cookies.size() <= kMaxCookies) {
        return true;
    }
    // Cookies that have expired make room first, as a browser purges them; then the oldest.
    const std::int64_t now = nowSeconds();
    for (auto it = m_cookies.begin(); it != m_cookies.end();) {
        if (it->expiredAt(now)) {
            it = eraseLocked(it);
        } else {
            ++it;
        }
    }
    if (m_perHost[domain] > kMaxCookiesPerHost) {
        eraseLocked(std::find_if(m_cookies.begin(), m_cookies.end(),
                                 [&](const Cookie& c) { return c.domain == domain; }));
        ++dropped;
    }
    if (m_cookies.size() > kMaxCookies) {
        eraseLocked(m_cookies.begin());
        ++dropped;
    }
    return true;
}

std::vector<Cookie>::iterator CookieStore::eraseLocked(std::vector<Cookie>::iterator slot) {
    const auto count = m_perHost.find(slot->domain);
    if (count != m_perHost.end() && --count->second == 0) {
        m_perHost.erase(count);
    }
    return m_cookies.erase(slot);
}

bool CookieStore::remove(std::string_view domain, std::string_view path, std::string_view name) {
    const std::string wanted = normalDomain(domain);
    {
        std::lock_guard lock(m_mutex);
        const auto slot = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& c) {
            return c.domain == wanted && c.path == path && c.name == name;
        });
        if (slot == m_cookies.end()) {
            return false;
        }
        eraseLocked(slot);
    }
    changed();
    return true;
}

bool CookieStore::removeIfUnchanged(const Cookie& cookie) {
    const std::string wanted = normalDomain(cookie.domain);
    const std::string_view path = cookie.path.empty() ? std::string_view("/") : cookie.path;
    {
        std::lock_guard lock(m_mutex);
        const auto slot = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& c) {
            return c.domain == wanted && c.path == path && c.name == cookie.name;
        });
        if (slot == m_cookies.end() || slot->value != cookie.value) {
            return false;
        }
        eraseLocked(slot);
    }
    changed();
    return true;
}

void CookieStore::clear() {
    {
        std::lock_guard lock(m_mutex);
        if (m_cookies.empty()) {
            return;
        }
        m_cookies.clear();
        m_perHost.clear();
    }
    changed();
}

std::string CookieStore::cookieTextFor(std::string_view url, bool withHttpOnly) const {
    // An address without a scheme is read as http, so secure cookies are left out for it.
    const std::optional<Address> address = Address::parse(url, true);
    if (!address) {
        return {};
    }
    // Stored domains are lower-case while host() returns the text as written, so the host is
    // lowered before the comparison.
    const std::string host = toLowerAscii(address->host());
    const std::string path = address->path();
    const bool secure = address->scheme() == "https";

    std::vector<Cookie> matching;
    for (Cookie& cookie : cookies()) {
        if (domainMatches(cookie, host) && pathMatches(cookie.path, path) &&
            (!cookie.secure || secure) && (withHttpOnly || !cookie.httpOnly)) {
            matching.push_back(std::move(cookie));
        }
    }
    // The sort is stable, so cookies with paths of equal length keep their order in the store. A
    // cookie for "/shop" goes before one for "/".
    std::stable_sort(matching.begin(), matching.end(), [](const Cookie& a, const Cookie& b) {
        return a.path.size() > b.path.size();
    });
    std::string text;
    for (const Cookie& cookie : matching) {
        if (!text.empty()) {
            text += "; ";
        }
        text += cookie.name + "=" + cookie.value;
    }
    return text;
}

std::uint64_t CookieStore::changeCount() const {
    std::lock_guard lock(m_mutex);
    return m_changeCount;
}

int CookieStore::addListener(Listener listener) {
    return m_listeners.add(std::move(listener));
}

void CookieStore::removeListener(int id) {
    m_listeners.remove(id);
}

void CookieStore::applyTransfer(const std::vector<Cookie>& before,
                                const std::vector<Cookie>& after) {
    // By slot, so that a transfer's diff costs what it holds, not what it holds squared.
    std::unordered_map<std::string, const Cookie*> beforeBySlot;
    for (const Cookie& cookie : before) {
        beforeBySlot.emplace(slotKey(cookie), &cookie);
    }
    std::unordered_set<std::string> afterSlots;
    std::vector<const Cookie*> news;
    for (const Cookie& cookie : after) {
        std::string key = slotKey(cookie);
        const auto old = beforeBySlot.find(key);
        if (old == beforeBySlot.end() || !(*old->second == cookie)) {
            news.push_back(&cookie);
        }
        afterSlots.insert(std::move(key));
    }
    bool anyChange = false;
    {
        std::lock_guard lock(m_mutex);
        std::size_t dropped = 0;
        for (const Cookie* cookie : news) {
            anyChange = admitLocked(*cookie, dropped) || anyChange;
        }
        for (const Cookie& cookie : before) {
            if (afterSlots.contains(slotKey(cookie))) {
                continue;
            }
            // Gone from the transfer's jar: the server removed or expired it. A cookie that
            // another transfer has meanwhile replaced is that transfer's news and stays.
            const auto slot = std::find_if(m_cookies.begin(), m_cookies.end(),
                                           [&](const Cookie& c) { return c.sameSlot(cookie); });
            if (slot != m_cookies.end() && *slot == cookie) {
                eraseLocked(slot);
                anyChange = true;
            }
        }
    }
    if (anyChange) {
        changed();
    }
}

// The caller must not hold m_mutex. The counter goes up before the listeners run, so a listener
// that asks for changeCount() already sees this change counted.
void CookieStore::changed() {
    {
        std::lock_guard lock(m_mutex);
        ++m_changeCount;
    }
    m_listeners.notify();
}

}  // namespace quobix::web
