#include "web/cookie_merge.h"

#include <gtest/gtest.h>

namespace quobix::web {
namespace {

struct MergeCase {
    const char* old;
    const char* fresh;
    const char* merged;
    const char* freshAfter;  // the new-cookie variable keeps its spaceless form
};

TEST(CookieMerge, NewValuesWinDeletedGoSpacesVanish) {
    const MergeCase cases[] = {
        {"a=1; b=2", "b=3; a=deleted", "b=3", "b=3;a=deleted"},
        {"a=1; b=2", "", "a=1; b=2", ""},
        {"", "x=1", "x=1", "x=1"},
        {"a=1; c=3", "b=2", "b=2; a=1; c=3", "b=2"},
        // The first old value of a name survives; exact repeats collapse.
        {"a=1; a=2; c=3; c=3", "", "a=1; c=3", ""},
        {"a=1", "b=2; b=2", "b=2; a=1", "b=2;b=2"},
        // A name is the text before "=", trimmed; an item without "=" is all name.
        {"flag; a=1", "flag", "flag; a=1", "flag"},
        {"a=x y", "", "a=xy", ""},
        {"a=1; b=deleted", "", "a=1", ""},
    };
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(std::string(c.old) + " + " + c.fresh);
        std::string cookieText = c.old;
        std::string newCookies = c.fresh;
        EXPECT_EQ(cookieMerge(cookieText, newCookies), c.merged);
        EXPECT_EQ(cookieText, c.merged);
        EXPECT_EQ(newCookies, c.freshAfter);
    }
}

TEST(CookieMerge, SetCookieLinesGiveNameValuePairs) {
    const std::string headers = normalizeSetCookie(
        "HTTP/1.1 200 OK\r\n"
        "set-cookie: b=3; path=/\r\n"
        "SET-COOKIE: a=deleted\r\n"
        "Content-Type: text/html\r\n"
        "Set-Cookie:  token = x%3D1 ; HttpOnly\r\n"
        "\r\n");
    EXPECT_NE(headers.find("Set-Cookie: b=3; path=/\r\nSet-Cookie: a=deleted\r\n"),
              std::string::npos);
    EXPECT_EQ(newCookiesFrom(headers), "b=3; a=deleted; token = x%3D1");
    EXPECT_EQ(newCookiesFrom("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"), "");
}

}  // namespace
}  // namespace quobix::web
