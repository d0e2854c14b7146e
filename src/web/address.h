#pragma once
// An http or https address, taken apart once by libcurl's URL parser. Every part of the
// program that needs a scheme, a host, a port or an origin asks this type rather than
// cutting the text at "://" itself.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quobix::web {

class Address {
public:
    // `text` as an absolute http or https address with a host; nothing for another scheme, a
    // missing host, blanks or control characters, or a port out of range (0 too). With `assumeHttp`
    // a text without a scheme ("host/path", "host:port/path") is read as "http://" + text.
    static std::optional<Address> parse(std::string_view text, bool assumeHttp = false);

    // The endpoint a host setting names: a host, optionally with a port, takes
    // `defaultScheme` ("http" or "https"); a full origin keeps its own scheme and port.
    // Nothing for an empty or unusable value.
    static std::optional<Address> ofHostSetting(std::string_view value,
                                                std::string_view defaultScheme);

    // Whether `text` begins with a scheme and "://" ("http://", "ftp://"); a host with a port
    // ("127.0.0.1:8123/x") has none.
    static bool startsWithScheme(std::string_view text);

    Address(const Address& other);
    Address& operator=(const Address& other);
    Address(Address&&) noexcept = default;
    Address& operator=(Address&&) noexcept = default;
    ~Address() = default;

    std::string scheme() const;       // "http" or "https"
    std::string host() const;         // as written
    std::string hostAndPort() const;  // the host, and ":" with the port when one is written
    int port() const;                 // the port written, else the scheme's
    std::string path() const;         // as written; "/" when there is none
    std::string query() const;        // without its "?"; "" when there is none
    std::string origin() const;       // scheme "://" hostAndPort
    std::string text() const;         // the whole address, as the parser holds it
    bool hasUserInfo() const;         // a user name or password before the host

    // The parsed form, for a transfer to copy (curl_url_dup) and take as it is.
    CURLU* handle() const { return m_url.get(); }

private:
    struct UrlDeleter {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };
    using Url = std::unique_ptr<CURLU, UrlDeleter>;

    explicit Address(Url url) : m_url(std::move(url)) {}
    // One part of the address; "" when it has none.
    std::string part(CURLUPart which, unsigned int flags = 0) const;

    Url m_url;
};

}  // namespace quobix::web
