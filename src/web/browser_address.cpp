#include "web/browser_address.h"

#include <curl/curl.h>

#include <memory>

#include "text/strings.h"

namespace quobix::web {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct PartDeleter {
    void operator()(char* part) const { curl_free(part); }
};

// A part of the parsed address, "" when it has none.
std::string part(CURLU* url, CURLUPart which) {
    char* raw = nullptr;
    if (curl_url_get(url, which, &raw, 0) != CURLUE_OK) {
        return {};
    }
    const std::unique_ptr<char, PartDeleter> owned(raw);
    return raw != nullptr ? std::string(raw) : std::string();
}

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
}

// Spaces, line breaks and control characters around an address are dropped (a pasted or
// stored address often carries some); inside one they make it no web address.
std::string withoutSurroundingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(trim(text));
}

bool hasBlanks(std::string_view text) {
    for (const char c : text) {
        if (isBlank(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string browserAddress(std::string_view text, bool assumeHttp) {
    std::string address = withoutSurroundingBlanks(text);
    if (address.empty() || hasBlanks(address)) {
        return {};
    }
    const std::size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string::npos) {
        if (!assumeHttp) {
            return {};
        }
        address.insert(0, "http://");
    } else if (address.compare(schemeEnd + 3, 1, "/") == 0) {
        return {};  // no host; the parser would take the path's first piece for one
    }
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
                    CURLUE_OK) {
        return {};
    }
    const std::string scheme = toLowerAscii(part(url.get(), CURLUPART_SCHEME));
    if ((scheme != "http" && scheme != "https") || part(url.get(), CURLUPART_HOST).empty()) {
        return {};
    }
    return address;
}

}  // namespace quobix::web
