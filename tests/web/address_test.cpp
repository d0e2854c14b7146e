/*
 * Compares three ways of turning text into an Address. Address::parse is strict: it refuses blanks
 * and keeps the host's spelling. Address::ofHostSetting fills in a scheme from its caller when the
 * value has none, and requestAddress normalises the text into the form used for a request. Refusal
 * is an empty optional, so the tests check has_value before they read any part.
 */
#include "web/address.h"

#include <gtest/gtest.h>

#include <string>

#include "web/request.h"

namespace quobix::web {
namespace {

TEST(Address, TakesHttpAndHttpsAddressesApart) {
    struct Case {
        const char* text;
        bool assumeHttp;
        const char* scheme;
        const char* host;
        int port;
        const char* path;
        const char* query;
        const char* origin;
    };
    const Case cases[] = {
        {"https://Shop.Example.com:8443/a?b=1", false, "https", "Shop.Example.com", 8443, "/a",
         "b=1", "https://Shop.Example.com:8443"},
        {"http://example.com", false, "http", "example.com", 80, "/", "", "http://example.com"},
        {"HTTP://example.com/Offer/A.html", false, "http", "example.com", 80, "/Offer/A.html", "",
         "http://example.com"},
        {"https://example.com/x#top", false, "https", "example.com", 443, "/x", "",
         "https://example.com"},
        {"http://example.com?x=1", false, "http", "example.com", 80, "/", "x=1",
         "http://example.com"},
        {"detail.1688.com/offer/1.html", true, "http", "detail.1688.com", 80, "/offer/1.html", "",
         "http://detail.1688.com"},
        {"127.0.0.1:8123/offer/1.html", true, "http", "127.0.0.1", 8123, "/offer/1.html", "",
         "http://127.0.0.1:8123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Address> address = Address::parse(c.text, c.assumeHttp);
        // An ASSERT leaves the test here, because the lines below would dereference an empty
        // optional.
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->scheme(), c.scheme);
        EXPECT_EQ(address->host(), c.host);
        EXPECT_EQ(address->port(), c.port);
        EXPECT_EQ(address->path(), c.path);
        EXPECT_EQ(address->query(), c.query);
        EXPECT_EQ(address->origin(), c.origin);
    }
}

TEST(Address, RefusesWhatIsNoWebAddress) {
    // Ports must lie within 1 to 65535, so 0 and 99999 both fail. The last entry has no scheme and
    // is refused here, although the table above accepts the same text when HTTP is assumed.
    for (const char* text :
         {"", "http://", "http:///path", "http://a b.cn/", "http://a.cn/x y", "ftp://example.com/",
          "file:///etc/passwd", "javascript:alert(1)", "http://127.0.0.1:99999/x",
          "http://127.0.0.1:0/x", "detail.1688.com/offer/1.html"}) {
        EXPECT_FALSE(Address::parse(text).has_value()) << text;
    }
    // Assumed HTTP never turns another scheme into a host.
    for (const char* text : {"ftp://example.com/", "javascript:alert(1)", "data:text/html,x"}) {
        EXPECT_FALSE(Address::parse(text, true).has_value()) << text;
    }
}

TEST(Address, AHostSettingTakesTheEndpointsSchemeUnlessItIsAFullOrigin) {
    // The first two values take the "https" passed below, and the others keep their own "http". A
    // colon followed by a port does not count as a scheme.
    const struct {
        const char* value;
        const char* origin;
    } cases[] = {
        {"detail.1688.com", "https://detail.1688.com"},
        {"127.0.0.1:8123", "https://127.0.0.1:8123"},
        {"http://127.0.0.1:8123", "http://127.0.0.1:8123"},
        {"HTTP://Sec.1688.com", "http://Sec.1688.com"},
    };
    for (const auto& c : cases) {
        const std::optional<Address> address = Address::ofHostSetting(c.value, "https");
        ASSERT_TRUE(address.has_value()) << c.value;
        EXPECT_EQ(address->origin(), c.origin);
    }
    EXPECT_FALSE(Address::ofHostSetting("", "https").has_value());
    EXPECT_FALSE(Address::ofHostSetting("bad host", "https").has_value());
}

TEST(RequestAddress, LowerCasesTheHostWritesThePortAndEncodesWhatCannotStandInAnAddress) {
    // The port is written even when it is the default. 中 becomes %D6%D0, its two GBK bytes, not
    // the three of UTF-8. An existing escape such as %7e is kept and not encoded again, and the
    // fragment is dropped.
    const struct {
        const char* url;
        const char* address;
    } cases[] = {
        {"detail.1688.com/offer/1.html", "http://detail.1688.com:80/offer/1.html"},
        {"https://Shop.Example.com:8443/a?b=1", "https://shop.example.com:8443/a?b=1"},
        {"http://example.com", "http://example.com:80/"},
        {"http://a.cn/x y?q=中", "http://a.cn:80/x%20y?q=%D6%D0"},
        {"http://a.cn/%7e#frag", "http://a.cn:80/%7e"},
    };
    for (const auto& c : cases) {
        const std::optional<Address> address = requestAddress(c.url);
        ASSERT_TRUE(address.has_value()) << c.url;
        EXPECT_EQ(address->text(), c.address);
    }
    // A user part before "@" is refused even when it is empty.
    for (const char* odd :
         {"", "http:// /x", "http://user@127.0.0.1/x", "http://@127.0.0.1/x", "ftp://a.cn/"}) {
        EXPECT_FALSE(requestAddress(odd).has_value()) << odd;
    }
}

}  // namespace
}  // namespace quobix::web
