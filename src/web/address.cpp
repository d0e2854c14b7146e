/*
 * Holds a parsed http or https address in a libcurl URL handle and reads its pieces back on
 * demand. Text enters through parse, directly or by way of ofHostSetting, which puts a default
 * scheme in front where none is written; parse rejects what has no usable scheme, host or port.
 * The accessors fetch their piece through part(), which gives "" when libcurl has none.
 */
#include "web/address.h"

#include "text/strings.h"

namespace quobix::web {

namespace {

// Strings from curl_url_get belong to libcurl's allocator and must be released with curl_free, not
// delete.
struct PartDeleter {
    void operator()(char* part) const { curl_free(part); }
};

bool isSchemeCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

// A scheme is a letter, then letters, digits, "+", "-" or ".".
bool Address::startsWithScheme(std::string_view text) {
    const auto marker = text.find("://");
    if (marker == std::string_view::npos || marker == 0) {
        return false;
    }
    const auto first = static_cast<unsigned char>(text.front());
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) {
        return false;
    }
    for (std::size_t i = 1; i < marker; ++i) {
        if (!isSchemeCharacter(text[i])) {
            return false;
        }
    }
    return true;
}

std::optional<Address> Address::parse(std::string_view text, bool assumeHttp) {
    std::string address(text);
    if (!startsWithScheme(address)) {
        if (!assumeHttp) {
            return std::nullopt;
        }
        address.insert(0, "http://");
    }
    const auto schemeEnd = address.find("://");
    if (address.compare(schemeEnd + 3, 1, "/") == 0) {
        return std::nullopt;  // no host; the parser would take the path's first piece for one
    }
    Url url(curl_url());
    // CURLU_PATH_AS_IS keeps "/../" and "/./" in the path as written. CURLU_NON_SUPPORT_SCHEME
    // lets unfamiliar schemes through the parser, leaving the choice to the check below.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(),
                             CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK) {
        return std::nullopt;
    }
    Address parsed(std::move(url));
    const std::string scheme = parsed.scheme();
    // port() fills in the scheme's default, so a missing port passes while a written ":0" is
    // refused.
    if ((scheme != "http" && scheme != "https") || parsed.host().empty() || parsed.port() == 0) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<Address> Address::ofHostSetting(std::string_view value,
                                              std::string_view defaultScheme) {
    if (value.empty()) {
        return std::nullopt;
    }
    if (startsWithScheme(value)) {
        return parse(value);
    }
    return parse(std::string(defaultScheme) + "://" + std::string(value));
}

// The handle is duplicated so that each copy owns its own. If duplication fails the handle is
// null, and part() then answers "".
Address::Address(const Address& other) : m_url(curl_url_dup(other.m_url.get())) {}

Address& Address::operator=(const Address& other) {
    if (this != &other) {
        m_url.reset(curl_url_dup(other.m_url.get()));
    }
    return *this;
}

std::string Address::part(CURLUPart which, unsigned int flags) const {
    char* raw = nullptr;
    if (!m_url || curl_url_get(m_url.get(), which, &raw, flags) != CURLUE_OK) {
        return {};
    }
    const std::unique_ptr<char, PartDeleter> owned(raw);
    return raw != nullptr ? std::string(raw) : std::string();
}

std::string Address::scheme() const {
    return toLowerAscii(part(CURLUPART_SCHEME));
}

std::string Address::host() const {
    return part(CURLUPART_HOST);
}

std::string Address::hostAndPort() const {
    const std::string written = part(CURLUPART_PORT);
    return written.empty() ? host() : host() + ":" + written;
}

int Address::port() const {
    // CURLU_DEFAULT_PORT makes libcurl answer 80 for http and 443 for https when no port is
    // written.
    const std::string port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    return port.empty() ? 0 : std::stoi(port);
}

std::string Address::path() const {
    std::string path = part(CURLUPART_PATH);
    return path.empty() ? std::string("/") : path;
}

std::string Address::query() const {
    return part(CURLUPART_QUERY);
}

std::string Address::origin() const {
    return scheme() + "://" + hostAndPort();
}

std::string Address::text() const {
    return part(CURLUPART_URL);
}

bool Address::hasUserInfo() const {
    // part() can't serve here, because it returns "" both for a missing piece and for one written
    // empty; the return code tells them apart.
    for (const CURLUPart which : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
        char* raw = nullptr;
        // Written, even as nothing ("http://@host/").
        if (curl_url_get(m_url.get(), which, &raw, 0) == CURLUE_OK) {
            curl_free(raw);
            return true;
        }
    }
    return false;
}

}  // namespace quobix::web
