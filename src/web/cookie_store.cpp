/*
 * Keeps cookies in one list guarded by a mutex, converts them to and from cookie-file lines, and
 * picks those that fit a URL. Domains are normalised on the way in, by the line reader and by set,
 * so that later lookups can compare them as plain text. Each changing method edits the list under
 * the lock, releases it and then calls changed(), which raises the counter and notifies the
 * listeners. A transfer works on a copy of the list, and applyTransfer brings back just the
 * differences.
 */
#include "web/cookie_store.h"

#include <algorithm>
#include <charconv>
#include <ctime>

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

}  // namespace

bool Cookie::sameSlot(const Cookie& other) const {
    return domain == other.domain && path == other.path && name == other.name;
}

// Zero marks a session cookie and never expires here; a cookie whose time equals `now` is already
// expired.
bool Cookie::expiredAt(std::int64_t now) const {
    return expires != 0 && expires <= now;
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

void CookieStore::set(Cookie cookie) {
    cookie.domain = normalDomain(cookie.domain);
    if (cookie.path.empty()) {
        cookie.path.push_back('/');  // not `= "/"`: GCC 12 warns falsely (-Wrestrict) on that
    }
    {
        std::lock_guard lock(m_mutex);
        const auto slot = std::find_if(m_cookies.begin(), m_cookies.end(),
                                       [&](const Cookie& c) { return c.sameSlot(cookie); });
        // A replaced cookie keeps its position in the list. Storing an identical one is no change,
        // so neither the counter nor the listeners hear of it.
        if (slot != m_cookies.end()) {
            if (*slot == cookie) {
                return;
            }
            *slot = std::move(cookie);
        } else {
            m_cookies.push_back(std::move(cookie));
        }
    }
    // Called after the lock's block has closed: changed() takes the same non-recursive mutex, and
    // a listener may want to read the store.
    changed();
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
        m_cookies.erase(slot);
    }
    changed();
    return true;
}

bool CookieStore::removeIfUnchanged(const Cookie& cookie) {
    const std::string wanted = normalDomain(cookie.domain);
    // Gets the same default path as in set(), so a cookie given with an empty path finds its
    // stored form.
    const std::string_view path = cookie.path.empty() ? std::string_view("/") : cookie.path;
    {
        std::lock_guard lock(m_mutex);
        const auto slot = std::find_if(m_cookies.begin(), m_cookies.end(), [&](const Cookie& c) {
            return c.domain == wanted && c.path == path && c.name == cookie.name;
        });
        // Only the value is compared; a different expiry or flag does not prevent the removal.
        if (slot == m_cookies.end() || slot->value != cookie.value) {
            return false;
        }
        m_cookies.erase(slot);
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

// Compares the two snapshots instead of storing `after` whole, which would undo what other threads
// changed during the transfer. With a=1, b=2 before and a=1, b=3, c=4 after, a is left alone, b is
// replaced and c is added.
void CookieStore::applyTransfer(const std::vector<Cookie>& before,
                                const std::vector<Cookie>& after) {
    bool anyChange = false;
    {
        std::lock_guard lock(m_mutex);
        const auto findSlot = [](auto& list, const Cookie& cookie) {
            return std::find_if(list.begin(), list.end(),
                                [&](const Cookie& c) { return c.sameSlot(cookie); });
        };
        for (const Cookie& cookie : after) {
            const auto old = findSlot(before, cookie);
            // All fields are compared, so a cookie that only got a new expiry is also taken over.
            if (old != before.end() && *old == cookie) {
                continue;  // untouched by this transfer
            }
            const auto slot = findSlot(m_cookies, cookie);
            if (slot == m_cookies.end()) {
                m_cookies.push_back(cookie);
            } else {
                *slot = cookie;
            }
            anyChange = true;
        }
        for (const Cookie& cookie : before) {
            if (findSlot(after, cookie) != after.end()) {
                continue;
            }
            // Gone from the transfer's jar: the server removed or expired it. A cookie that
            // another transfer has meanwhile replaced is that transfer's news and stays.
            const auto slot = findSlot(m_cookies, cookie);
            if (slot != m_cookies.end() && *slot == cookie) {
                m_cookies.erase(slot);
                anyChange = true;
            }
        }
    }
    // One notification covers the whole batch, however many cookies changed.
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
