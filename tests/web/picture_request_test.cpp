/*
 * Sends picture requests to a fake local server and checks the bytes returned, the headers the
 * server recorded and the caller's New cookies. Each test puts an answer under a path, fills in a
 * request, calls fetch and then looks at both ends. newCookies is input and output at once: a good
 * answer adds to it, a failed one leaves it as it was. The cookie store and the web settings are
 * shared state, so a test that depends on either sets it up before fetching.
 */
#include "web/picture_request.h"

#include <gtest/gtest.h>

#include "support/fake_marketplace.h"
#include "support/web_test_helpers.h"
#include "web/cookie_store.h"
#include "web/web_settings.h"

namespace quobix::web {
namespace {

using test::page;
using test::RecordedRequest;

class PictureRequestTest : public test::WebServerTest {};

TEST_F(PictureRequestTest, NewCookiesAreAppendedWithoutAMerge) {
    server.serve("/c", page("picture", {{"Set-Cookie", "b=2"},
                                        {"Set-Cookie", "a=9; path=/"},
                                        {"Set-Cookie", "empty=; path=/"}}));
    PictureRequest request;
    request.url = url("/c");
    // The answer sets a=9 although a=1 is already here; a merge by name would keep one of the two,
    // while appending keeps both.
    request.newCookies = "a=1";
    EXPECT_EQ(fetch(request), "picture");
    // Repeats stay and a cookie without a value is not news.
    EXPECT_EQ(*request.newCookies, "a=1; b=2; a=9");

    PictureRequest fromNothing;
    fromNothing.url = url("/c");
    // Starting from an empty text, the result must not begin with a stray "; ".
    fromNothing.newCookies = "";
    fetch(fromNothing);
    EXPECT_EQ(*fromNothing.newCookies, "b=2; a=9");
}

TEST_F(PictureRequestTest, SendsTheFixedHeadersAndOnlyTheCallersCookies) {
    server.serve("/p", page("ok"));
    // This cookie belongs to the server's own host, so the exact match on "x=1" below shows that
    // the store is not consulted.
    CookieStore::system().set(Cookie{.domain = "127.0.0.1", .name = "login", .value = "seller"});
    PictureRequest request;
    request.url = url("/p");
    request.cookieText = "x=1";
    EXPECT_EQ(fetch(request), "ok");
    RecordedRequest seen = onlyRequestTo("/p");
    EXPECT_EQ(seen.method, "GET");
    // With no referrer given, the request's own address is sent in its place.
    EXPECT_EQ(seen.header("Referer"), url("/p"));
    EXPECT_EQ(seen.header("Accept"), kPictureAccept);
    EXPECT_EQ(seen.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.header("Cookie"), "x=1");
    EXPECT_EQ(seen.body, "");

    // The GET above went to the same path; without clearing, two requests to /p would be on
    // record.
    server.clearRequests();
    PictureRequest post;
    post.url = url("/p");
    post.method = Method::Post;
    post.formText = "q=1";
    post.referrer = "http://shop.example/";
    fetch(post);
    seen = onlyRequestTo("/p");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "q=1");
    EXPECT_EQ(seen.header("Referer"), "http://shop.example/");
    EXPECT_EQ(seen.header("Cookie"), "");
}

TEST_F(PictureRequestTest, FailuresGiveNothingAndLeaveNewCookiesAlone) {
    PictureRequest request;
    request.url = url("/missing");  // an empty 404 answer that sets no cookie
    request.newCookies = "a=1";
    EXPECT_EQ(fetch(request), "");
    EXPECT_EQ(*request.newCookies, "a=1");

    // Neither address can be opened: one has a space in its host, the other a port above 65535.
    for (const std::string address : {"http://bad host/x", "http://127.0.0.1:70000/x"}) {
        PictureRequest odd;
        odd.url = address;
        odd.newCookies = "a=1";
        EXPECT_EQ(fetch(odd), "") << address;
        EXPECT_EQ(*odd.newCookies, "a=1");
    }
}

TEST_F(PictureRequestTest, APictureCutShortOrPastThePictureLimitGivesNothing) {
    test::FakeResponse closed = page(std::string(4096, 'j'));
    // The connection closes after 1000 bytes of a 4096-byte picture; the part that did arrive must
    // not be returned.
    closed.closeAfterBytes = 1000;
    server.serve("/closed.jpg", closed);
    // A byte now and then keeps every phase limit content; only the picture limit ends it.
    test::FakeResponse trickle = page(std::string(4096, 'j'));
    // At this rate the 4096 bytes need about 16 seconds, far past the limit of one second set
    // below.
    trickle.bytesPerSecond = 256;
    server.serve("/slow.jpg", trickle);
    WebSettings settings = webSettings();
    settings.pictureTimeLimit = std::chrono::seconds(1);
    ScopedWebSettings limits(settings);
    for (const char* path : {"/closed.jpg", "/slow.jpg"}) {
        PictureRequest request;
        request.url = url(path);
        EXPECT_EQ(fetch(request), "") << path;
    }
}

}  // namespace
}  // namespace quobix::web
