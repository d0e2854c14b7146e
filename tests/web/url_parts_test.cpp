#include "web/url_parts.h"

#include <gtest/gtest.h>

namespace quobix::web {
namespace {

struct UrlCase {
    const char* url;
    const char* host;
    int port;
    const char* path;
};

TEST(UrlParts, TakeAddressesApartByTheProductsRules) {
    const UrlCase cases[] = {
        {"https://Shop.Example.com:8443/a?b=1", "shop.example.com", 8443, "/a?b=1"},
        {"http://example.com", "example.com", 80, "/"},
        {"http://example.com/", "example.com", 80, "/"},
        {"detail.1688.com/offer/1.html", "detail.1688.com", 80, "/offer/1.html"},
        {"127.0.0.1:8123/offer/1.html", "127.0.0.1", 8123, "/offer/1.html"},
        {"https://example.com/x", "example.com", 443, "/x"},
        {"HTTP://Example.COM/Offer/A.html", "example.com", 80, "/Offer/A.html"},
        // "https" without "://" still counts as secure for the port, as the rule reads.
        {"https-mirror.com/x", "https-mirror.com", 443, "/x"},
        // The query is not a separator for the host: it belongs to it when no "/" comes first.
        {"http://example.com?x=1", "example.com?x=1", 80, "/"},
        {"http://a.com:/x", "a.com", 0, "/x"},
        {"", "", 80, "/"},
        // No host: the search for it stops at the start, so the path begins at "//".
        {"http://", "", 80, "//"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(hostOf(c.url), c.host);
        EXPECT_EQ(portOf(c.url), c.port);
        EXPECT_EQ(pathOf(c.url), c.path);
    }
}

}  // namespace
}  // namespace quobix::web
