/*
 * Exercises the second-try request against a fake local server, mostly through the fields that
 * fetch writes back. A successful call returns the body and fills in the status, the response
 * headers and the New cookies; it also rewrites extraHeaders when defaults were used and
 * cookieText when one was supplied. Because the same object carries input and output, the tests
 * build a new request for each call. The failure cases check that the caller's own values survive.
 */
#include "web/second_try_request.h"

#include <gtest/gtest.h>

#include "support/fake_marketplace.h"
#include "support/web_test_helpers.h"
#include "web/cookie_store.h"
#include "web/web_settings.h"

namespace quobix::web {
namespace {

using namespace std::chrono_literals;
using test::FakeResponse;
using test::headerNames;
using test::page;
using test::RecordedRequest;

class SecondTryRequestTest : public test::WebServerTest {};

TEST_F(SecondTryRequestTest, DefaultHeadersGainAUserAgentLineBeforeContentType) {
    // A 404 with a body is still an answer: the text is returned and the status only reported.
    server.serve("/h", page("ok", {}, 404));
    SecondTryRequest request;
    request.url = url("/h");
    request.cookieText = "a=1";
    EXPECT_EQ(fetch(request), "ok");
    EXPECT_EQ(request.status, 404);
    // fetch writes the header text it put together back into the caller's field, with the cookies
    // as its last line.
    EXPECT_EQ(request.extraHeaders,
              "Accept: */*\r\nReferer: " + url("/h") +
                  "\r\nAccept-Language: zh-cn\r\n"
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\nCookie: a=1");
    const RecordedRequest seen = onlyRequestTo("/h");
    // The order on the wire is compared as well; Host comes first although it is not part of the
    // text above.
    EXPECT_EQ(headerNames(seen),
              (std::vector<std::string>{"Host", "Accept", "Referer", "Accept-Language",
                                        "User-Agent", "Content-Type", "Cookie"}));
    EXPECT_EQ(seen.header("Cookie"), "a=1");

    // A caller's agent stays the only one; values are sent trimmed.
    server.clearRequests();
    SecondTryRequest own;
    own.url = url("/h");
    own.extraHeaders = "User-Agent:   Special/2.0  \r\nX-Empty:";
    fetch(own);
    const RecordedRequest ownSeen = onlyRequestTo("/h");
    EXPECT_EQ(ownSeen.header("User-Agent"), "Special/2.0");
    const auto names = headerNames(ownSeen);
    EXPECT_EQ(std::count(names.begin(), names.end(), "User-Agent"), 1);
}

TEST_F(SecondTryRequestTest, CookiesAreExplicitOnlyAndAlwaysMerged) {
    // One cookie gets a new value, and the other carries the value "deleted", which the merge
    // treats as a removal.
    server.serve("/c", page("ok", {{"Set-Cookie", "b=3; path=/"}, {"Set-Cookie", "a=deleted"}}));
    CookieStore::system().set(Cookie{.domain = "127.0.0.1", .name = "login", .value = "seller"});

    SecondTryRequest supplied;
    supplied.url = url("/c");
    supplied.cookieText = "a=1; b=2";
    fetch(supplied);
    // From "a=1; b=2" the merge replaces b with 3 and drops a, which leaves "b=3".
    EXPECT_EQ(*supplied.cookieText, "b=3");
    // New cookies keep the "deleted" entry, unlike the merged text, and are joined by ";" without
    // a space.
    EXPECT_EQ(supplied.newCookies, "b=3;a=deleted");
    // The status line is left out of responseHeaders, while the header lines keep their line ends.
    EXPECT_EQ(supplied.responseHeaders.find("HTTP/"), std::string::npos);
    EXPECT_NE(supplied.responseHeaders.find("Set-Cookie: b=3; path=/\r\n"), std::string::npos);

    // Without Cookie text: the store is neither read nor written, and New cookies still went
    // through the merge (spaces gone).
    server.clearRequests();
    SecondTryRequest plain;
    plain.url = url("/c");
    fetch(plain);
    EXPECT_EQ(onlyRequestTo("/c").header("Cookie"), "");
    EXPECT_EQ(plain.newCookies, "b=3;a=deleted");
    EXPECT_FALSE(plain.cookieText.has_value());
    // An exact match, so neither b nor a from the answer has slipped into the store.
    EXPECT_EQ(CookieStore::system().cookieTextFor(url("/")), "login=seller");
}

TEST_F(SecondTryRequestTest, BodyBytesWinOverFormTextForAnyVerb) {
    server.serve("/p", page("posted"));
    SecondTryRequest post;
    post.url = url("/p");
    post.method = Method::Post;
    post.formText = "x=1";
    EXPECT_EQ(fetch(post), "posted");
    EXPECT_EQ(onlyRequestTo("/p").body, "x=1");
    // The form text is sent as the body but is not copied into bodyBytes.
    EXPECT_EQ(post.bodyBytes, "");

    server.clearRequests();
    SecondTryRequest bytes;
    bytes.url = url("/p");
    bytes.method = Method::Get;  // with the body the caller gave
    bytes.formText = "x=1";
    // The length is spelled out because the first byte is zero; built from the pointer alone, the
    // string would be empty.
    bytes.bodyBytes = std::string("\0b", 2);
    fetch(bytes);
    const RecordedRequest seen = onlyRequestTo("/p");
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.body, std::string("\0b", 2));
}

TEST_F(SecondTryRequestTest, RedirectsAreFollowedUnlessSwitchedOff) {
    server.redirect("/from", "/to");
    server.serve("/to", page("arrived"));
    SecondTryRequest follow;
    follow.url = url("/from");
    EXPECT_EQ(fetch(follow), "arrived");
    EXPECT_EQ(follow.status, 200);

    SecondTryRequest stay;
    stay.url = url("/from");
    stay.noRedirect = true;
    fetch(stay);
    // The redirect itself is now the answer, so its own status is reported instead of the target's
    // 200.
    EXPECT_EQ(stay.status, 302);
}

TEST_F(SecondTryRequestTest, TheLimitEndsAStalledAnswerAndFailuresLeaveNothing) {
    FakeResponse stalled = page(std::string(64, 'x'));
    stalled.stall = true;
    server.serve("/stall", stalled);
    SecondTryRequest request;
    request.url = url("/stall");
    // The server stalls, so only this limit can bring the call to an end.
    request.phaseLimit = 1s;
    request.cookieText = "a=1; b=2";
    EXPECT_EQ(fetch(request), "");
    EXPECT_EQ(request.status, 0);
    EXPECT_EQ(request.responseHeaders, "");
    // A merge happens only with an answer; after a failure the supplied cookies must still be
    // usable for another try.
    EXPECT_EQ(*request.cookieText, "a=1; b=2");

    SecondTryRequest unopenable;
    unopenable.url = "http://bad host/";
    unopenable.extraHeaders = "X: 1";
    EXPECT_EQ(fetch(unopenable), "");
    // When the address cannot be opened, no built header text replaces what the caller passed in.
    EXPECT_EQ(unopenable.extraHeaders, "X: 1");
}

}  // namespace
}  // namespace quobix::web
