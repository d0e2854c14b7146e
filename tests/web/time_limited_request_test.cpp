/*
 * Tests a request that must finish as a whole within a time limit, using a fake marketplace server
 * and one that accepts connections but never answers. fetch returns the body only for a complete
 * answer; otherwise it returns an empty text, records the failure and leaves the optional outputs
 * alone. Those outputs, newCookies and responseHeaders, are filled only if the caller gave them a
 * value beforehand, even an empty one. Cookies come from the shared store unless explicit ones are
 * given. The last two tests install an abort check on the fetching thread, once to stop the wait
 * and once to pause it.
 */
#include "web/time_limited_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "support/fake_marketplace.h"
#include "support/waiting.h"
#include "support/web_test_helpers.h"
#include "web/cookie_store.h"
#include "web/transfer_abort.h"
#include "web/web_settings.h"

namespace quobix::web {
namespace {

using namespace std::chrono_literals;
using test::failureText;
using test::FakeResponse;
using test::page;
using test::RecordedRequest;
using test::SilentServer;

// The Accept value expected when the caller names none; it is compared whole, so order and spacing
// count.
constexpr std::string_view kAccept =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

class TimeLimitedRequestTest : public test::WebServerTest {};

TEST_F(TimeLimitedRequestTest, AServerThatNeverAnswersCostsTheLimitAndLeavesNoTransfer) {
    SilentServer silent;
    TimeLimitedRequest request;
    request.url = silent.origin() + "/props";
    request.timeLimit = 1s;
    // Markers rather than empty texts: a fetch that wrongly cleared the outputs on failure would
    // show up.
    request.newCookies = "untouched";
    request.responseHeaders = "untouched";

    // The check below asks for 900 ms against a limit of one second, which leaves a little room
    // for timer rounding.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(request), "");
    // Not a speed check: an engine that gave up at once would pass everything else here.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 900ms);
    // The connection was made, so the time went into waiting for an answer and not into a failed
    // connect.
    EXPECT_TRUE(silent.accepted());
    EXPECT_EQ(*request.newCookies, "untouched");
    EXPECT_EQ(*request.responseHeaders, "untouched");

    // The text says that the request exceeded its time limit, which sets it apart from the message
    // for a stopped run further down.
    EXPECT_EQ(failureText(request.failure), "超过请求时间上限");
    // The connection is closed; nothing lingers.
    EXPECT_TRUE(test::eventually([&] { return silent.peerClosed(); }));
}

TEST_F(TimeLimitedRequestTest, OnlyAWholeAnswerWithinThePropertyListLimitCounts) {
    // The cookie makes the cut-off case stricter: even if the headers arrive before the connection
    // closes, c=1 must not reach newCookies.
    FakeResponse closed = page(std::string(4096, 'p'), {{"Set-Cookie", "c=1"}});
    closed.closeAfterBytes = 1000;
    server.serve("/closed", closed);
    FakeResponse trickle = page(std::string(4096, 'p'));
    // 4096 bytes at 256 per second take about 16 seconds, so data keeps coming when the one-second
    // limit strikes.
    trickle.bytesPerSecond = 256;
    server.serve("/slow", trickle);
    // A changed copy of the current settings is put in force until the end of the test; the
    // requests below set no limit of their own.
    WebSettings settings = webSettings();
    settings.propertyListTimeLimit = 1s;  // shorter than the request's own 90 seconds
    ScopedWebSettings limits(settings);
    for (const char* path : {"/closed", "/slow"}) {
        SCOPED_TRACE(path);
        TimeLimitedRequest request;
        request.url = url(path);
        request.newCookies = "untouched";
        EXPECT_EQ(fetch(request), "");
        EXPECT_EQ(*request.newCookies, "untouched");
    }
}

TEST_F(TimeLimitedRequestTest, OnlyGetAndPostOverPlainHttpAreSent) {
    server.serve("/v", page("answer"));
    TimeLimitedRequest head;
    head.url = url("/v");
    head.method = Method::Head;
    EXPECT_EQ(fetch(head), "");
    // The https address uses the live server's port, so its refusal cannot be blamed on a port
    // where nothing listens.
    for (const std::string& address :
         std::vector<std::string>{"https://127.0.0.1:" + std::to_string(server.port()) + "/v",
                                  "ftp://127.0.0.1/v", "http://bad host/v"}) {
        TimeLimitedRequest request;
        request.url = address;
        EXPECT_EQ(fetch(request), "") << address;
    }
    // Covers all four attempts above, HEAD included: they are turned down before anything is sent.
    EXPECT_TRUE(server.requests().empty());

    for (const Method method : {Method::Get, Method::Post}) {
        TimeLimitedRequest request;
        request.url = url("/v");
        request.method = method;
        EXPECT_EQ(fetch(request), "answer");
    }
    // Without a scheme the address is taken as plain HTTP.
    TimeLimitedRequest bare;
    bare.url = "127.0.0.1:" + std::to_string(server.port()) + "/v";
    EXPECT_EQ(fetch(bare), "answer");
    // One GET, one POST and the address without a scheme; the refused ones add nothing.
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST_F(TimeLimitedRequestTest, GetSendsTheFixedHeadersAndNoBody) {
    server.serve("/g", page("ok"));
    TimeLimitedRequest request;
    request.url = url("/g?x=1");
    // Form text is given on purpose: with GET it must produce neither a body nor a Content-Type
    // line.
    request.formText = "ignored=1";
    EXPECT_EQ(fetch(request), "ok");
    const RecordedRequest seen = onlyRequestTo("/g");
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/g?x=1");
    EXPECT_EQ(seen.body, "");
    EXPECT_EQ(seen.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(seen.header("Accept"), kAccept);
    // The default Referer is the full address, query included.
    EXPECT_EQ(seen.header("Referer"), url("/g?x=1"));
    EXPECT_EQ(seen.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(seen.header("Content-Type"), "");
    EXPECT_EQ(seen.header("Cookie"), "");
}

TEST_F(TimeLimitedRequestTest, PostAddsContentLinesOnlyForAFormAndTheCallersHeadersWin) {
    server.serve("/p", page("posted"));
    TimeLimitedRequest request;
    request.url = url("/p");
    request.method = Method::Post;
    request.formText = "q=鞋";  // two GBK bytes for the character
    // The names differ in case from the defaults they replace, so overriding has to ignore case.
    // Accept-Language is not named here and keeps its default.
    request.extraHeaders = "accept: text/plain\r\nREFERER: http://from.example/\r\nX-Mine: 1\r\n";
    EXPECT_EQ(fetch(request), "posted");
    RecordedRequest seen = onlyRequestTo("/p");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, test::toGbk("q=鞋"));
    // "q=" is two bytes and the character two more in GBK, which makes 4; the same text in UTF-8
    // would be 5.
    EXPECT_EQ(seen.header("Content-Length"), "4");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen.header("Accept"), "text/plain");
    EXPECT_EQ(seen.header("Referer"), "http://from.example/");
    EXPECT_EQ(seen.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(seen.header("X-Mine"), "1");
    // The raw lines are counted because a lookup by name would not reveal a header sent twice.
    const auto lines = seen.headerLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Content-Length"); }),
              1);

    server.clearRequests();
    // Without form text a POST still states a length of 0, but there is no content to give a type
    // for.
    TimeLimitedRequest empty;
    empty.url = url("/p");
    empty.method = Method::Post;
    fetch(empty);
    seen = onlyRequestTo("/p");
    EXPECT_EQ(seen.header("Content-Type"), "");
    EXPECT_EQ(seen.header("Content-Length"), "0");
}

TEST_F(TimeLimitedRequestTest, CookiesFollowTheStoreUnlessExplicitOnesAreGiven) {
    // Three shapes of cookie: a value with a path, an empty value, and a value without attributes.
    server.serve("/c", page("ok", {{"Set-Cookie", "fresh=1; path=/"},
                                   {"Set-Cookie", "gone=; path=/"},
                                   {"Set-Cookie", "plain=2"}}));
    Cookie login{.domain = "127.0.0.1", .name = "login", .value = "seller"};
    CookieStore::system().set(login);

    // No Cookie text: the store's cookies go out and the answer's come back into it.
    TimeLimitedRequest withStore;
    withStore.url = url("/c");
    // An empty text is enough to ask for the new cookies; left unset, the field would stay unset.
    withStore.newCookies = "";
    EXPECT_EQ(fetch(withStore), "ok");
    EXPECT_EQ(onlyRequestTo("/c").header("Cookie"), "login=seller");
    // The cookie without a value is left out here, yet the store keeps it as "gone=" in the check
    // that follows.
    EXPECT_EQ(*withStore.newCookies, "fresh=1; plain=2");
    EXPECT_EQ(CookieStore::system().cookieTextFor(url("/")),
              "login=seller; fresh=1; gone=; plain=2");

    // Explicit cookies alone: the store neither gives nor takes.
    CookieStore::system().clear();
    // The first request left its answer's cookies in the store, so it is reset to the login alone
    // before the exact comparison below.
    CookieStore::system().set(login);
    server.clearRequests();
    TimeLimitedRequest explicitOnly;
    explicitOnly.url = url("/c");
    explicitOnly.cookieText = "mine=1";
    fetch(explicitOnly);
    EXPECT_EQ(onlyRequestTo("/c").header("Cookie"), "mine=1");
    EXPECT_EQ(CookieStore::system().cookieTextFor(url("/")), "login=seller");

    // Explicit cookies with Store cookies: both go out in one line, and the answer's are kept.
    server.clearRequests();
    TimeLimitedRequest storing;
    storing.url = url("/c");
    storing.cookieText = "mine=1";
    // This switch lets the store take part although explicit cookies are given.
    storing.storeCookies = true;
    fetch(storing);
    const RecordedRequest seen = onlyRequestTo("/c");
    const auto lines = seen.headerLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("Cookie:"); }),
              1);
    // Both cookies must be in the line, but their order is left open.
    EXPECT_NE(seen.header("Cookie").find("login=seller"), std::string::npos);
    EXPECT_NE(seen.header("Cookie").find("mine=1"), std::string::npos);
    EXPECT_NE(CookieStore::system().cookieTextFor(url("/")).find("fresh=1"), std::string::npos);
}

TEST_F(TimeLimitedRequestTest, ResponseHeadersComeOutOnlyWhenAsked) {
    server.serve("/h", page("ok", {{"X-Answer", "42"}}));
    TimeLimitedRequest asked;
    asked.url = url("/h");
    asked.responseHeaders = "";
    fetch(asked);
    // The status line is part of this text, so the first header line is preceded by a line end,
    // which the next check relies on.
    EXPECT_TRUE(asked.responseHeaders->starts_with("HTTP/1.1 200"));
    EXPECT_NE(asked.responseHeaders->find("\r\nX-Answer: 42\r\n"), std::string::npos);

    TimeLimitedRequest notAsked;
    notAsked.url = url("/h");
    fetch(notAsked);
    EXPECT_FALSE(notAsked.responseHeaders.has_value());
    EXPECT_FALSE(notAsked.newCookies.has_value());
}

TEST_F(TimeLimitedRequestTest, AStoppingRunEndsTheWaitLongBeforeTheLimit) {
    SilentServer silent;
    std::atomic<bool> stop{false};
    // The check belongs to this thread, which is the one that fetches; the other thread merely
    // flips the flag.
    ScopedAbortCheck check([&] { return stop.load(); });
    std::thread stopper([&] {
        // Gives the request time to get under way, so that the stop meets a wait in progress.
        std::this_thread::sleep_for(200ms);
        stop = true;
    });
    TimeLimitedRequest request;
    request.url = silent.origin() + "/slow";
    request.timeLimit = 120s;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(fetch(request), "");
    // If no failure was recorded, a default one is compared instead, so an empty optional is not
    // dereferenced.
    EXPECT_EQ(request.failure.value_or(Failure{}).kind, FailureKind::Stopped);
    EXPECT_EQ(failureText(request.failure), "已停止");
    // Not a speed check: only the stop can have ended the wait before the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 120s);
    // A thread must be joined before its object is destroyed, or the program terminates; the
    // checks above do not return early, so this line is reached.
    stopper.join();
    EXPECT_TRUE(test::eventually([&] { return silent.peerClosed(); }));
}

TEST_F(TimeLimitedRequestTest, APauseHoldsTheRequestWithoutUsingUpItsLimit) {
    FakeResponse late = page("answer");
    late.delay = 500ms;  // the request is still going when the check sees it arrive
    server.serve("/props", late);
    // The run's check as a paused worker meets it: once the request is in, it holds the
    // thread for longer than the request's whole limit, then lets it go on.
    bool held = false;
    ScopedAbortCheck pause([&] {
        // The flag limits the hold to a single time; otherwise each later call of the check would
        // sleep for another four seconds.
        if (!held && !server.requestsTo("/props").empty()) {
            held = true;
            std::this_thread::sleep_for(4s);
        }
        return false;
    });
    TimeLimitedRequest request;
    request.url = url("/props");
    // The hold of 4 s alone exceeds this limit, so the answer can only come through if paused time
    // is not counted.
    request.timeLimit = 3s;
    EXPECT_EQ(fetch(request), "answer");
    // Without this, an answer that came after its half second with no pause at all would pass the
    // test.
    EXPECT_TRUE(held);
    EXPECT_FALSE(request.failure.has_value()) << failureText(request.failure);
}

}  // namespace
}  // namespace quobix::web
