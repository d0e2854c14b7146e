/*
 * Covers winHttpRequest, a free function whose request takes its verb and its time limit as plain
 * numbers, along with the functions that turn such limits into durations. The other tests call it
 * against a fake local server and compare the returned body, the recorded request and the fields
 * written back. Status, response headers and New cookies are outputs; extraHeaders and cookieText
 * are inputs that a successful call may rewrite. After a failure the caller's inputs must be
 * unchanged.
 */
#include "web/winhttp_request.h"

#include <gtest/gtest.h>

#include "support/fake_marketplace.h"
#include "support/web_test_helpers.h"
#include "web/cookie_store.h"
#include "web/request_timeouts.h"
#include "web/web_settings.h"

namespace quobix::web {
namespace {

using namespace std::chrono_literals;
using test::FakeResponse;
using test::headerNames;
using test::page;
using test::RecordedRequest;

class WinHttpRequestTest : public test::WebServerTest {};

TEST(WinHttpTimeouts, ZeroMeansFifteenSecondsAndMinusOneSetsNone) {
    // The same limit applies to each of the four phases separately, so a whole request may take
    // longer than 15 seconds.
    const PhaseTimeouts fifteen{15s, 15s, 15s, 15s};
    EXPECT_EQ(winHttpTimeouts(0), fifteen);
    EXPECT_EQ(winHttpTimeouts(7), (PhaseTimeouts{7s, 7s, 7s, 7s}));
    // Minus one gives an empty optional instead of a set of zero durations, so callers have to
    // tell the two apart.
    EXPECT_FALSE(winHttpTimeouts(-1).has_value());
    EXPECT_EQ(comTimeouts(0), fifteen);
    // Here zero stands for 90 seconds, and the result is one duration for the request, not one per
    // phase.
    EXPECT_EQ(timeLimitedLimit(0), 90s);
    EXPECT_EQ(timeLimitedLimit(5), 5s);
}

TEST_F(WinHttpRequestTest, DefaultHeadersGainAUserAgentLineBeforeContentType) {
    // The error status is deliberate: the body of a 404 is still returned and the call does not
    // count as failed.
    server.serve("/h", page("ok", {}, 404));
    WinHttpRequest request;
    request.url = url("/h");
    request.cookieText = "a=1";
    EXPECT_EQ(winHttpRequest(request), "ok");
    EXPECT_EQ(request.status, 404);
    // The field was empty before the call; the default header text is written back into it,
    // cookies included.
    EXPECT_EQ(request.extraHeaders,
              "Accept: */*\r\nReferer: " + url("/h") +
                  "\r\nAccept-Language: zh-cn\r\n"
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\nCookie: a=1");
    const RecordedRequest seen = onlyRequestTo("/h");
    EXPECT_EQ(headerNames(seen),
              (std::vector<std::string>{"Host", "Accept", "Referer", "Accept-Language",
                                        "User-Agent", "Content-Type", "Cookie"}));
    EXPECT_EQ(seen.header("Cookie"), "a=1");

    // A caller's agent stays the only one; values are sent trimmed.
    server.clearRequests();
    WinHttpRequest own;
    own.url = url("/h");
    own.extraHeaders = "User-Agent:   Special/2.0  \r\nX-Empty:";
    winHttpRequest(own);
    const RecordedRequest ownSeen = onlyRequestTo("/h");
    EXPECT_EQ(ownSeen.header("User-Agent"), "Special/2.0");
    const auto names = headerNames(ownSeen);
    // Exactly one such line: the default agent must not be added next to the caller's.
    EXPECT_EQ(std::count(names.begin(), names.end(), "User-Agent"), 1);
}

TEST_F(WinHttpRequestTest, CookiesAreExplicitOnlyAndAlwaysMerged) {
    server.serve("/c", page("ok", {{"Set-Cookie", "b=3; path=/"}, {"Set-Cookie", "a=deleted"}}));
    // Would be sent to this host if the store were used; the checks below show that it is not.
    CookieStore::system().set(Cookie{.domain = "127.0.0.1", .name = "login", .value = "seller"});

    WinHttpRequest supplied;
    supplied.url = url("/c");
    supplied.cookieText = "a=1; b=2";
    winHttpRequest(supplied);
    // b takes its new value and "deleted" removes a, so one of the two supplied cookies remains.
    EXPECT_EQ(*supplied.cookieText, "b=3");
    // The list of new cookies still names the removed one, so it is not the same as the merged
    // text.
    EXPECT_EQ(supplied.newCookies, "b=3;a=deleted");
    EXPECT_EQ(supplied.responseHeaders.find("HTTP/"), std::string::npos);
    EXPECT_NE(supplied.responseHeaders.find("Set-Cookie: b=3; path=/\r\n"), std::string::npos);

    // Without Cookie text: the store is neither read nor written, and New cookies still went
    // through the merge (spaces gone).
    server.clearRequests();
    WinHttpRequest plain;
    plain.url = url("/c");
    winHttpRequest(plain);
    EXPECT_EQ(onlyRequestTo("/c").header("Cookie"), "");
    EXPECT_EQ(plain.newCookies, "b=3;a=deleted");
    EXPECT_FALSE(plain.cookieText.has_value());
    EXPECT_EQ(CookieStore::system().cookieTextFor(url("/")), "login=seller");
}

TEST_F(WinHttpRequestTest, BodyBytesWinOverFormTextForAnyVerb) {
    server.serve("/p", page("posted"));
    WinHttpRequest post;
    post.url = url("/p");
    post.method = 1;
    post.formText = "x=1";
    EXPECT_EQ(winHttpRequest(post), "posted");
    EXPECT_EQ(onlyRequestTo("/p").body, "x=1");
    // Sending form text leaves the separate byte field empty.
    EXPECT_EQ(post.bodyBytes, "");

    server.clearRequests();
    WinHttpRequest bytes;
    bytes.url = url("/p");
    bytes.method = 9;  // GET, with the body the caller gave
    bytes.formText = "x=1";
    // The explicit length keeps the leading zero byte; a body cut at the first zero would arrive
    // empty.
    bytes.bodyBytes = std::string("\0b", 2);
    winHttpRequest(bytes);
    const RecordedRequest seen = onlyRequestTo("/p");
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.body, std::string("\0b", 2));
}

TEST_F(WinHttpRequestTest, RedirectsAreFollowedUnlessSwitchedOff) {
    server.redirect("/from", "/to");
    server.serve("/to", page("arrived"));
    WinHttpRequest follow;
    follow.url = url("/from");
    EXPECT_EQ(winHttpRequest(follow), "arrived");
    EXPECT_EQ(follow.status, 200);

    WinHttpRequest stay;
    stay.url = url("/from");
    stay.noRedirect = true;
    winHttpRequest(stay);
    // With redirects off the call ends at /from and reports its 302.
    EXPECT_EQ(stay.status, 302);
}

TEST_F(WinHttpRequestTest, TheLimitEndsAStalledAnswerAndFailuresLeaveNothing) {
    FakeResponse stalled = page(std::string(64, 'x'));
    stalled.stall = true;
    server.serve("/stall", stalled);
    WinHttpRequest request;
    request.url = url("/stall");
    // Given in seconds, as a plain number; the stalled answer ends only through it.
    request.timeLimit = 1;
    request.cookieText = "a=1; b=2";
    EXPECT_EQ(winHttpRequest(request), "");
    // Status and headers stay empty as well, so a timeout cannot be mistaken for an answer with an
    // empty body.
    EXPECT_EQ(request.status, 0);
    EXPECT_EQ(request.responseHeaders, "");
    EXPECT_EQ(*request.cookieText, "a=1; b=2");

    WinHttpRequest unopenable;
    unopenable.url = "http://bad host/";
    unopenable.extraHeaders = "X: 1";
    EXPECT_EQ(winHttpRequest(unopenable), "");
    // The default headers are not written back when the address cannot be opened, so the caller's
    // line is still there alone.
    EXPECT_EQ(unopenable.extraHeaders, "X: 1");
}

}  // namespace
}  // namespace quobix::web
