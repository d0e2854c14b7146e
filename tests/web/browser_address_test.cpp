/*
 * Checks which texts browserAddress lets through to a browser; the answer is the address itself,
 * or an empty string for a refusal.
 */
#include "web/browser_address.h"

#include <gtest/gtest.h>

#include <string>

namespace quobix::web {
namespace {

TEST(BrowserAddress, OnlyHttpAndHttpsWithAHostGoToABrowser) {
    struct Case {
        std::string text;
        bool assumeHttp;
        std::string address;
    };
    const Case cases[] = {
        {"https://login.1688.com/", false, "https://login.1688.com/"},
        {" http://detail.1688.com/offer/1.html\r\n", false, "http://detail.1688.com/offer/1.html"},
        {"HTTP://Detail.1688.com/x?a=1", false, "HTTP://Detail.1688.com/x?a=1"},
        {"\xE3\x80\x80http://a.cn/\xE3\x80\x80", false, "http://a.cn/"},  // full-width spaces
        {"detail.1688.com/offer/1.html", true, "http://detail.1688.com/offer/1.html"},
        {"detail.1688.com/offer/1.html", false, ""},
        {"", true, ""},
        {"http://", false, ""},
        {"http:///path", false, ""},
        {"http://a b.cn/", false, ""},
        {"http://a.cn/x y", false, ""},
        {"file:///etc/passwd", true, ""},
        {"javascript:alert(1)", true, ""},
        {"data:text/html,x", true, ""},
        {"ftp://example.com/", true, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(browserAddress(c.text, c.assumeHttp), c.address)
            << "\"" << c.text << "\" assumeHttp=" << c.assumeHttp;
    }
}

}  // namespace
}  // namespace quobix::web
