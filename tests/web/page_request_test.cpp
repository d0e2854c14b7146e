#include "web/page_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "support/fake_marketplace.h"
#include "support/web_test_helpers.h"
#include "web/cookie_store.h"
#include "web/transfer_abort.h"
#include "web/web_settings.h"

namespace quobix::web {
namespace {

using test::failureText;
using test::FakeMarketplace;
using test::FakeResponse;
using test::headerNames;
using test::page;
using test::RecordedRequest;

// The default content type, expected both on the wire and in the header text that fetch writes
// back.
constexpr std::string_view kFormType = "application/x-www-form-urlencoded";

// The base class supplies the server, url() and onlyRequestTo(); fetch is a free function, so the
// proxy test at the end can do without this fixture.
class PageRequestTest : public test::WebServerTest {};

TEST_F(PageRequestTest, AddressWithoutSchemeGoesOutOverHttpWithItsPath) {
    server.serve("/offer/1.html", page("offer one"));
    PageRequest request;
    // Put together by hand so that it has no scheme. The port has to show up in the Host header
    // too, because it is not the default one for http.
    request.url = "127.0.0.1:" + std::to_string(server.port()) + "/offer/1.html";
    EXPECT_EQ(fetch(request), "offer one");
    const RecordedRequest seen = onlyRequestTo("/offer/1.html");
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/offer/1.html");
    EXPECT_EQ(seen.header("Host"), "127.0.0.1:" + std::to_string(server.port()));
}

TEST_F(PageRequestTest, GetAndHeadSendNoBody) {
    server.serve("/m", page("body"));
    for (const auto& [method, verb] : {std::pair{Method::Get, "GET"}, {Method::Head, "HEAD"}}) {
        // Both rounds use the same path, so the GET must be forgotten before the HEAD is looked
        // up.
        server.clearRequests();
        PageRequest request;
        request.url = url("/m");
        request.method = method;
        request.formText = "x=1";
        const std::string body = fetch(request);
        const RecordedRequest seen = onlyRequestTo("/m");
        EXPECT_EQ(seen.method, verb);
        EXPECT_EQ(seen.body, "");
        EXPECT_EQ(body, method == Method::Head ? "" : "body");
        // HEAD still takes the form text into Body bytes; GET leaves it alone.
        EXPECT_EQ(request.bodyBytes, method == Method::Head ? "x=1" : "");
    }
}

TEST_F(PageRequestTest, DefaultHeadersAreAddedInOrderAndWrittenBack) {
    server.serve("/h", page("ok"));
    PageRequest request;
    request.url = url("/h");
    // A default is added only if its name is not there yet. The caller's Referer stays in front,
    // and Accept, Accept-Language and Content-Type follow it.
    request.extraHeaders = "Referer: http://example.com/from";
    fetch(request);
    EXPECT_EQ(request.extraHeaders,
              "Referer: http://example.com/from\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
              "Content-Type: application/x-www-form-urlencoded");
    const RecordedRequest seen = onlyRequestTo("/h");
    // The User-Agent line goes out ahead of the caller's lines but is not written back into
    // extraHeaders, which is why the two lists differ.
    EXPECT_EQ(headerNames(seen),
              (std::vector<std::string>{"Host", "User-Agent", "Referer", "Accept",
                                        "Accept-Language", "Content-Type"}));
    EXPECT_EQ(seen.header("Referer"), "http://example.com/from");
    EXPECT_EQ(seen.header("Accept"), "*/*");
    EXPECT_EQ(seen.header("Accept-Language"), "zh-cn");
    EXPECT_EQ(seen.header("Content-Type"), kFormType);
    EXPECT_EQ(seen.header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");

    server.clearRequests();
    PageRequest bare;
    bare.url = url("/h");
    fetch(bare);
    // With no Referer from the caller, the request's own address is used, and it takes its place
    // between Accept and Accept-Language.
    EXPECT_EQ(bare.extraHeaders,
              "Accept: */*\r\nReferer: " + url("/h") +
                  "\r\nAccept-Language: zh-cn\r\nContent-Type: " + std::string(kFormType));
}

TEST_F(PageRequestTest, HeaderNamesAreTestedWithCaseAndDuplicatesBothGoOut) {
    server.serve("/h", page("ok"));
    PageRequest request;
    request.url = url("/h");
    request.method = Method::Post;
    request.formText = "a=b";
    request.extraHeaders = "user-agent: Lower/1.0\r\ncontent-type: text/plain\r\nAccept: text/html";
    fetch(request);
    const RecordedRequest seen = onlyRequestTo("/h");
    const auto lines = seen.headerLines();
    // Compares whole lines with their exact spelling, because two pairs of lines here have names
    // that differ only in case.
    const auto has = [&](std::string_view line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"));
    EXPECT_TRUE(has("user-agent: Lower/1.0"));
    EXPECT_TRUE(has("content-type: text/plain"));
    EXPECT_TRUE(has("Content-Type: application/x-www-form-urlencoded"));
    EXPECT_TRUE(has("Accept: text/html"));
    EXPECT_TRUE(has("Content-Length: 3"));
    // Nothing of libcurl's own making beyond what HTTP needs.
    EXPECT_EQ(lines.size(), 9u) << ::testing::PrintToString(lines);
    EXPECT_EQ(seen.header("Expect"), "");
    EXPECT_EQ(seen.header("Accept-Encoding"), "");
    EXPECT_EQ(seen.body, "a=b");
}

TEST_F(PageRequestTest, ALineThatOnlyContainsADefaultsNameLetsNoLineOfLibcurlsIn) {
    // "X-Accept:" holds "Accept:", so the product adds no Accept line of its own; libcurl must
    // not add its own either.
    server.serve("/h", page("ok"));
    PageRequest request;
    request.url = url("/h");
    request.method = Method::Post;
    request.formText = "a=b";
    // "X-Content-Type:" holds "Content-Type:" in the same way. libcurl normally adds a content
    // type of its own to a post, so the list below must show neither name.
    request.extraHeaders = "X-Accept: 1\r\nX-Content-Type: 2";
    fetch(request);
    EXPECT_EQ(headerNames(onlyRequestTo("/h")),
              (std::vector<std::string>{"Host", "User-Agent", "X-Accept", "X-Content-Type",
                                        "Referer", "Accept-Language", "Content-Length"}));
}

TEST_F(PageRequestTest, ACallersUserAgentLineNamesTheAgent) {
    server.serve("/h", page("ok"));
    PageRequest request;
    request.url = url("/h");
    // Spelled exactly like the default's name, this line replaces the agent, unlike the lower-case
    // one in the test above, which went out beside it.
    request.extraHeaders = "Referer: x\r\nUser-Agent: Special/2.0";
    fetch(request);
    const std::vector<std::string> names = headerNames(onlyRequestTo("/h"));
    // The count catches a second agent line, which a lookup of one value by name could miss.
    EXPECT_EQ(std::count(names.begin(), names.end(), "User-Agent"), 1);
    const RecordedRequest seen = onlyRequestTo("/h");
    EXPECT_EQ(seen.header("User-Agent"), "Special/2.0");
}

TEST_F(PageRequestTest, SuppliedCookieTextIsSentAndMergedWithTheAnswersCookies) {
    // The two cookie lines differ in the case of their name, and both must be taken. The value
    // "deleted" marks a cookie to be dropped.
    server.serve("/c", page("ok", {{"set-cookie", "b=3; path=/"}, {"Set-Cookie", "a=deleted"}}));
    PageRequest request;
    request.url = url("/c");
    request.cookieText = "a=1; b=2";
    fetch(request);
    // Starting from "a=1; b=2", the answer's b=3 replaces b=2 and a=deleted removes a, which
    // leaves "b=3".
    EXPECT_EQ(*request.cookieText, "b=3");
    // The list of new cookies keeps the deletion mark. With cookie text supplied it is joined by
    // ";" alone; the request without cookie text below gets "; " between them.
    EXPECT_EQ(request.newCookies, "b=3;a=deleted");
    EXPECT_EQ(onlyRequestTo("/c").header("Cookie"), "a=1; b=2");
    EXPECT_TRUE(request.extraHeaders.ends_with("\r\nCookie: a=1; b=2"));
    EXPECT_TRUE(request.responseHeaders.starts_with("HTTP/1.1 200 OK\r\n"));
    // The server was given this name in lower case, but the block is expected to show it as
    // "Set-Cookie".
    EXPECT_NE(request.responseHeaders.find("\r\nSet-Cookie: b=3; path=/\r\n"), std::string::npos);
    EXPECT_TRUE(request.responseHeaders.ends_with("\r\n\r\n"));

    PageRequest plain;
    plain.url = url("/c");
    fetch(plain);
    EXPECT_EQ(plain.newCookies, "b=3; a=deleted");
    EXPECT_FALSE(plain.cookieText.has_value());
}

TEST_F(PageRequestTest, AnAnswerWithoutCookiesLeavesTheOldOnesSpaceless) {
    server.serve("/n", page("ok"));
    PageRequest request;
    request.url = url("/n");
    request.cookieText = "a=1; b=2";
    // Left over from an earlier use. fetch must clear it even when the answer sets no cookie, or
    // old cookies would pass for new ones.
    request.newCookies = "stale=1";
    fetch(request);
    EXPECT_EQ(request.newCookies, "");
    // With nothing to merge, the caller's text comes back unchanged, including the space after the
    // semicolon.
    EXPECT_EQ(*request.cookieText, "a=1; b=2");

    PageRequest empty;
    empty.url = url("/n");
    // Empty text is still supplied text, but it adds no Cookie line, neither on the wire nor in
    // extraHeaders.
    empty.cookieText = "";
    fetch(empty);
    EXPECT_EQ(server.requestsTo("/n").back().header("Cookie"), "");
    EXPECT_EQ(empty.extraHeaders.find("Cookie"), std::string::npos);
}

TEST_F(PageRequestTest, PostTakesFormTextIntoBodyBytes) {
    server.serve("/p", page("posted"));
    PageRequest request;
    request.url = url("/p");
    request.method = Method::Post;
    request.formText = "x=1";
    EXPECT_EQ(fetch(request), "posted");
    EXPECT_EQ(request.bodyBytes, "x=1");
    const RecordedRequest seen = onlyRequestTo("/p");
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "x=1");
    EXPECT_EQ(seen.header("Content-Length"), "3");

    // Body bytes win over form text and pass unchanged, zero bytes included; Chinese form
    // text leaves as GBK.
    server.clearRequests();
    PageRequest bytes;
    bytes.url = url("/p");
    bytes.method = Method::Post;
    bytes.formText = "ignored";
    // The length is given because a string built from the bare literal would end at the zero byte
    // and hold just "a".
    bytes.bodyBytes = std::string("a\0b", 3);
    fetch(bytes);
    EXPECT_EQ(onlyRequestTo("/p").body, std::string("a\0b", 3));

    server.clearRequests();
    PageRequest chinese;
    chinese.url = url("/p");
    chinese.method = Method::Post;
    // The form text is UTF-8 in memory. In GBK each of the two characters takes two bytes, so the
    // body differs from the string set here.
    chinese.formText = "q=中文";
    fetch(chinese);
    EXPECT_EQ(onlyRequestTo("/p").body, test::toGbk("q=中文"));
}

TEST_F(PageRequestTest, PageTextDecodesByDeclaredCharsetElseGbkAndTurnsZerosIntoSpaces) {
    // The body ends in a zero byte, an "x" and another zero byte. The explicit length keeps both
    // zeros, which page text must show as spaces.
    server.serve("/gbk", page(test::toGbk("<b>中文</b>") + std::string("\0x\0", 3)));
    FakeResponse utf8 = page("<b>中文</b>");
    utf8.contentType = "text/html; charset=UTF-8";
    server.serve("/utf8", utf8);
    // The body is packed after its conversion to GBK, so it has to be unpacked first and decoded
    // second.
    FakeResponse zipped =
        page(test::gzipBytes(test::toGbk("压缩的页面")), {{"Content-Encoding", "gzip"}});
    server.serve("/gzip", zipped);

    EXPECT_EQ(fetchPageText(url("/gbk")), "<b>中文</b> x ");
    EXPECT_EQ(fetchPageText(url("/utf8")), "<b>中文</b>");
    EXPECT_EQ(fetchPageText(url("/gzip")), "压缩的页面");
    // The gzip answer is unpacked although the request did not offer to accept one.
    EXPECT_EQ(onlyRequestTo("/gzip").header("Accept-Encoding"), "");

    // The raw engine hands the bytes over untouched.
    PageRequest raw;
    raw.url = url("/gbk");
    EXPECT_EQ(fetch(raw), test::toGbk("<b>中文</b>") + std::string("\0x\0", 3));
}

TEST_F(PageRequestTest, TextToFirstZeroEndsAtTheFirstZeroByte) {
    server.serve("/gbk", page(test::toGbk("<b>中文</b>") + std::string("\0x\0", 3)));
    FakeResponse utf8 = page("<b>中文</b>" + std::string("\0x", 2));
    utf8.contentType = "text/html; charset=UTF-8";
    server.serve("/utf8", utf8);

    // Both pages go on after the first zero byte. That rest is cut off here, where fetchPageText
    // would keep it with spaces for the zeros.
    EXPECT_EQ(fetchTextToFirstZero(url("/gbk")), "<b>中文</b>");
    EXPECT_EQ(fetchTextToFirstZero(url("/utf8")), "<b>中文</b>");
    EXPECT_EQ(fetchTextToFirstZero(url("/missing")), "");
}

TEST_F(PageRequestTest, TheSystemStoreCarriesCookiesOnlyForRequestsWithoutCookieText) {
    server.serve("/login", page("in", {{"Set-Cookie", "sid=abc; Path=/"}}));
    server.serve("/explicit", page("ok", {{"Set-Cookie", "leak=1; Path=/"}}));
    server.serve("/next", page("next"));

    PageRequest login;
    login.url = url("/login");
    fetch(login);
    // The login request had no cookie text, so its answer's cookie went into the shared store.
    // "Path=/" lets it match "/next" as well.
    EXPECT_EQ(CookieStore::system().cookieTextFor(url("/next")), "sid=abc");

    PageRequest next;
    next.url = url("/next");
    fetch(next);
    EXPECT_EQ(server.requestsTo("/next").back().header("Cookie"), "sid=abc");

    // Both values switch the store off for the request: the empty one sends no cookie at all, and
    // "mine=1" goes out without sid.
    for (const char* supplied : {"", "mine=1"}) {
        PageRequest explicitCookies;
        explicitCookies.url = url("/next");
        explicitCookies.cookieText = supplied;
        fetch(explicitCookies);
        EXPECT_EQ(server.requestsTo("/next").back().header("Cookie"), supplied);
    }

    // Taken before the request with its own cookies, to show that its answer does not touch the
    // shared store.
    const auto before = CookieStore::system().changeCount();
    PageRequest explicitCookies;
    explicitCookies.url = url("/explicit");
    explicitCookies.cookieText = "mine=1";
    fetch(explicitCookies);
    // The answer's cookie is merged into the caller's text instead, and it comes before the one
    // that was already there.
    EXPECT_EQ(*explicitCookies.cookieText, "leak=1; mine=1");
    EXPECT_EQ(CookieStore::system().changeCount(), before);

    PageRequest after;
    after.url = url("/next");
    fetch(after);
    EXPECT_EQ(server.requestsTo("/next").back().header("Cookie"), "sid=abc");
}

TEST_F(PageRequestTest, TheStoreHearsDeletionsAndCookiesPutInByOthers) {
    server.serve("/logout", page("out", {{"Set-Cookie", "sid=; Max-Age=0; Path=/"}}));
    server.serve("/next", page("next"));
    Cookie sid;
    sid.domain = "127.0.0.1";
    sid.name = "sid";
    sid.value = "from-browser";
    // Put straight into the store, as another part of the program would do it; the next request
    // must pick it up without having seen an answer that sets it.
    CookieStore::system().set(sid);

    PageRequest next;
    next.url = url("/next");
    fetch(next);
    EXPECT_EQ(server.requestsTo("/next").back().header("Cookie"), "sid=from-browser");

    PageRequest logout;
    logout.url = url("/logout");
    fetch(logout);
    EXPECT_TRUE(CookieStore::system().cookies().empty());
    // The request object can be used again because a cookie from the store is not written back
    // into it. If it were, the deleted sid would go out once more.
    fetch(next);
    EXPECT_EQ(server.requestsTo("/next").back().header("Cookie"), "");
}

TEST_F(PageRequestTest, ACookieFloodStaysWithinTheJarsBound) {
    server.serve("/flood", page("flooded"));
    server.setCookieFlood(50);
    PageRequest request;
    request.url = url("/flood");
    for (int i = 0; i < 10; ++i)
        fetch(request);
    EXPECT_EQ(CookieStore::system().size(), kMaxCookiesPerHost);
    // The last request carried cookies of the jar as it was then (the newest 180 of 450;
    // libcurl itself sends at most 150 of them), none of those dropped.
    const std::string sent = server.requestsTo("/flood").back().header("Cookie");
    EXPECT_LE(std::count(sent.begin(), sent.end(), '='), 180);
    EXPECT_NE(sent.find("flood270=1"), std::string::npos);
    EXPECT_EQ(sent.find("flood269=1"), std::string::npos);
}

TEST_F(PageRequestTest, NoRedirectReturnsTheRedirectItself) {
    server.redirect("/r", "/target");
    server.serve("/target", page("arrived", {{"X-Final", "yes"}}));

    PageRequest stay;
    stay.url = url("/r");
    // The 302 then counts as the answer: its header block is kept, its body is empty and "/target"
    // is not asked for.
    stay.noRedirect = true;
    EXPECT_EQ(fetch(stay), "");
    EXPECT_TRUE(stay.responseHeaders.starts_with("HTTP/1.1 302 Found\r\n"));
    EXPECT_NE(stay.responseHeaders.find("\r\nLocation: /target\r\n"), std::string::npos);
    EXPECT_TRUE(server.requestsTo("/target").empty());

    PageRequest follow;
    follow.url = url("/r");
    EXPECT_EQ(fetch(follow), "arrived");
    // After a followed redirect the block belongs to the last answer alone. The missing Location
    // shows that the first answer's headers were dropped.
    EXPECT_TRUE(follow.responseHeaders.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(follow.responseHeaders.find("X-Final: yes"), std::string::npos);
    EXPECT_EQ(follow.responseHeaders.find("Location"), std::string::npos);
}

TEST_F(PageRequestTest, RedirectLoopsEndAtTheCap) {
    server.redirect("/loop", "/loop");
    WebSettings settings = webSettings();
    settings.maxRedirects = 3;
    ScopedWebSettings limits(settings);
    PageRequest request;
    request.url = url("/loop");
    EXPECT_EQ(fetch(request), "");
    // The first request plus three followed redirects make four. Going past the cap is a failure,
    // so neither body nor headers are handed over.
    EXPECT_EQ(server.requestsTo("/loop").size(), 4u);
    EXPECT_EQ(request.responseHeaders, "");
}

TEST_F(PageRequestTest, LongHeaderBlocksKeepTheirCookies) {
    // A header block of more than 5000 bytes is read whole: the cookie after the padding
    // is still taken.
    server.serve("/long", page("ok", {{"X-Padding", std::string(6000, 'p')},
                                      {"Set-Cookie", "late=1; Path=/"}}));
    PageRequest request;
    request.url = url("/long");
    // Supplied but empty text keeps this exchange out of the shared store while new cookies are
    // still collected.
    request.cookieText = "";
    fetch(request);
    EXPECT_EQ(request.newCookies, "late=1");
    EXPECT_GT(request.responseHeaders.size(), 6000u);
}

TEST_F(PageRequestTest, AnAnswerThatNeverEndsWholeGivesNothingAndSaysWhy) {
    // Long enough that the 700 bytes sent before the close, or three seconds at 256 bytes a
    // second, cover only part of it.
    const std::string body(2048, 'x');
    FakeResponse closed = page(body, {{"Set-Cookie", "s=1"}});
    closed.closeAfterBytes = 700;
    server.serve("/closed", closed);
    FakeResponse stalled = page(body, {{"Set-Cookie", "s=1"}});
    stalled.stall = true;
    server.serve("/stalled", stalled);
    // No Content-Length: only the time limit can end it (it would take eight seconds).
    FakeResponse trickle = page(body, {{"Set-Cookie", "s=1"}});
    trickle.bytesPerSecond = 256;
    trickle.sendLength = false;
    server.serve("/trickle", trickle);
    WebSettings settings = webSettings();
    // These two settings end an answer that stays below 100 bytes a second for one second, which
    // catches the stalled one. The trickle runs at 256, so it is left to the three-second page
    // limit.
    settings.lowSpeedTime = std::chrono::seconds(1);
    settings.lowSpeedLimit = 100;  // the trickle stays above it
    settings.pageTimeLimit = std::chrono::seconds(3);
    ScopedWebSettings limits(settings);

    // The expected messages say, in order, that the connection broke before the answer was
    // complete, that the server sent no data for a long time, and that the request's time limit
    // was passed.
    const struct {
        const char* path;
        std::string_view failure;
    } cases[] = {
        {"/closed", "连接在回答完整之前断开"},
        {"/stalled", "服务器长时间没有发送数据"},
        {"/trickle", "超过请求时间上限"},
    };
    for (const auto& [path, failure] : cases) {
        SCOPED_TRACE(path);
        PageRequest request;
        request.url = url(path);
        // The answers carry a cookie, s=1. It must not reach this text or newCookies, because an
        // answer cut short counts for nothing, even where its headers arrived.
        request.cookieText = "a=1; b=2";
        EXPECT_EQ(fetch(request), "");
        EXPECT_EQ(failureText(request.failure), failure);
        EXPECT_EQ(request.responseHeaders, "");
        EXPECT_EQ(request.newCookies, "");
        EXPECT_EQ(*request.cookieText, "a=1; b=2");
    }
    // The same body at full speed is an answer.
    FakeResponse whole = trickle;
    // The copy still sends no length, so this also shows that an answer without a declared length
    // can be whole.
    whole.bytesPerSecond = 0;
    server.serve("/whole", whole);
    PageRequest request;
    request.url = url("/whole");
    EXPECT_EQ(fetch(request), body);
    EXPECT_FALSE(request.failure.has_value());
}

TEST_F(PageRequestTest, EachKindOfRequestHasItsOwnTimeLimit) {
    FakeResponse trickle = page(std::string(1024, 'p'));
    // 1024 bytes at 512 a second take about two seconds, over the 500 millisecond page limit and
    // far below the 30 seconds for pictures.
    trickle.bytesPerSecond = 512;  // two seconds
    server.serve("/slow", trickle);
    WebSettings settings = webSettings();
    settings.pageTimeLimit = std::chrono::milliseconds(500);
    settings.pictureTimeLimit = std::chrono::seconds(30);
    ScopedWebSettings limits(settings);

    // The kind is left at its default, which falls under the page limit. From here on the name
    // page means this request and hides the helper function.
    PageRequest page;
    page.url = url("/slow");
    EXPECT_EQ(fetch(page), "");
    EXPECT_EQ(failureText(page.failure), "超过请求时间上限");
    PageRequest picture;
    picture.url = url("/slow");
    picture.kind = RequestKind::Picture;
    EXPECT_EQ(fetch(picture), std::string(1024, 'p'));
    EXPECT_FALSE(picture.failure.has_value());
}

TEST_F(PageRequestTest, TimeAPausedRunHoldsTheTransferDoesNotCountAgainstTheLimit) {
    FakeResponse paced = page(std::string(600, 'z'));
    // 600 bytes at 1000 a second take about 0.6 seconds. With the two seconds of holding that
    // makes 2.6, past the limit of 1.5, so the fetch succeeds only if the held time is left out.
    paced.bytesPerSecond = 1000;
    server.serve("/paced", paced);
    WebSettings settings = webSettings();
    settings.pageTimeLimit = std::chrono::milliseconds(1500);
    ScopedWebSettings limits(settings);
    // Held at the gate for two seconds once the answer has begun, as a paused worker is.
    bool held = false;
    // The check is called while the transfer runs, so sleeping in it holds the transfer up. It
    // sleeps once, after the server has the request, and returns false so that the transfer goes
    // on.
    ScopedAbortCheck pause([&] {
        if (!held && !server.requestsTo("/paced").empty()) {
            held = true;
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        return false;
    });
    PageRequest request;
    request.url = url("/paced");
    EXPECT_EQ(fetch(request), std::string(600, 'z'));
    // Without this the test would also pass if the check had not run and nothing had been held up.
    EXPECT_TRUE(held);
}

TEST_F(PageRequestTest, AnAbortCheckEndsATransferAsAFailure) {
    FakeResponse stalled = page("abcdefgh");
    // A stalled answer does not finish by itself, so the transfer is still open when the stop
    // comes.
    stalled.stall = true;
    server.serve("/stall", stalled);
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        // Stops once the request is in; gives up waiting after a while so a fault cannot hang.
        for (int i = 0; i < 1000 && server.requestsTo("/stall").empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop = true;
    });
    std::string body = "unset";
    {
        // The block limits how long the check is installed. The last line of the test relies on it
        // being gone by then.
        ScopedAbortCheck check([&] { return stop.load(); });
        PageRequest request;
        request.url = url("/stall");
        body = fetch(request);
        EXPECT_EQ(request.responseHeaders, "");
        // The message means "stopped", which sets a stop by the caller apart from a timeout or a
        // lost connection.
        EXPECT_EQ(failureText(request.failure), "已停止");
    }
    // The thread must be joined before its object and the flag it writes are destroyed. The checks
    // above are EXPECT, not ASSERT, because returning early with a running thread would end the
    // whole program.
    stopper.join();
    EXPECT_EQ(body, "");
    EXPECT_FALSE(transferShouldStop());  // the check went with its scope
}

TEST_F(PageRequestTest, AnswersPastTheSizeCapGiveNothing) {
    server.serve("/big", page(std::string(5000, 'x')));
    server.serve("/ok", page("small"));
    WebSettings settings = webSettings();
    settings.maxBodyBytes = 1000;
    ScopedWebSettings limits(settings);
    PageRequest big;
    big.url = url("/big");
    EXPECT_EQ(fetch(big), "");
    EXPECT_EQ(failureText(big.failure), "回答超过大小上限");
    PageRequest zipped;
    // 5000 equal letters pack into far fewer than 1000 bytes, so the packed size alone would pass
    // the cap.
    server.serve("/zip",
                 page(test::gzipBytes(std::string(5000, 'z')), {{"Content-Encoding", "gzip"}}));
    zipped.url = url("/zip");
    EXPECT_EQ(fetch(zipped), "");  // the cap counts the unpacked bytes
    // Sent under the same cap, to show that it stops large answers and not all of them.
    PageRequest small;
    small.url = url("/ok");
    EXPECT_EQ(fetch(small), "small");
}

TEST_F(PageRequestTest, OddAddressesNeverCrashAndChangeNothing) {
    WebSettings settings = webSettings();
    settings.connectTimeout = std::chrono::milliseconds(2000);
    ScopedWebSettings limits(settings);
    // Covers an empty address, a missing host, spaces in the host, a user name before the host and
    // a port above 65535.
    for (const char* odd : {"", "http://", "https://", "http:// /x", "http://a b.com/x",
                            "http://user@127.0.0.1/x", "http://127.0.0.1:99999/x"}) {
        SCOPED_TRACE(odd);
        PageRequest request;
        request.url = odd;
        request.extraHeaders = "Referer: r";
        request.cookieText = "a=1; b=2";
        // A marker: it must survive, since such an address is turned down before the request is
        // prepared. Once a send is tried, as with the unreachable server below, this field is
        // cleared.
        request.responseHeaders = "old";
        EXPECT_EQ(fetch(request), "");
        EXPECT_EQ(request.extraHeaders, "Referer: r");
        EXPECT_EQ(*request.cookieText, "a=1; b=2");
        EXPECT_EQ(request.responseHeaders, "old");
        EXPECT_EQ(fetchPageText(odd), "");
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(PageRequestTest, SpacesAndChineseInThePathArePercentEncoded) {
    // Registered under the encoded path, so the page is found only if the space went out as "%20".
    server.serve("/a%20b", page("spaced"));
    server.serve("/s", page("searched"));
    PageRequest spaced;
    spaced.url = url("/a b");
    EXPECT_EQ(fetch(spaced), "spaced");
    PageRequest search;
    search.url = url("/s?q=中 文");
    EXPECT_EQ(fetch(search), "searched");
    // The characters are encoded from their GBK bytes, not from UTF-8: D6 D0 for the first and CE
    // C4 for the second, with the space between them as %20.
    EXPECT_EQ(onlyRequestTo("/s").query, "q=%D6%D0%20%CE%C4");
}

TEST_F(PageRequestTest, AnUnreachableServerIsAFailedSend) {
    int port = 0;
    {
        // The server lives just long enough to give a port number. After the block nothing of it
        // listens there, so connecting fails.
        FakeMarketplace gone;
        port = gone.port();
    }
    PageRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/x";
    request.cookieText = "a=1; b=2";
    request.responseHeaders = "old";
    EXPECT_EQ(fetch(request), "");
    EXPECT_EQ(failureText(request.failure), "无法连接服务器");
    // The send was tried, so the old headers are cleared, while the cookie text stays as the
    // caller gave it.
    EXPECT_EQ(request.responseHeaders, "");
    EXPECT_EQ(*request.cookieText, "a=1; b=2");
    // The default headers are added before sending, so they are written back even though no
    // connection was made.
    EXPECT_TRUE(request.extraHeaders.starts_with("Accept: */*\r\n"));
}

TEST_F(PageRequestTest, FiveWorkersShareTheStoreSafely) {
    constexpr int kWorkers = 5;
    constexpr int kRounds = 20;
    server.serve("/login", page("in", {{"Set-Cookie", "session=1; Path=/"}}));
    server.serve("/page", [](const RecordedRequest& request) {
        // "w=<worker>&n=<round>": each worker owns the cookie named after it.
        const std::string worker = request.query.substr(2, 1);
        const std::string round = request.query.substr(request.query.find("&n=") + 3);
        return page("page", {{"Set-Cookie", "w" + worker + "=" + round + "; Path=/"}});
    });
    PageRequest login;
    login.url = url("/login");
    // Done before the threads start, so the session cookie is in the store for the first request
    // of each worker.
    fetch(login);

    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        // w is captured by value because the loop changes it while the threads run. Within one
        // worker the rounds follow one another, so round n starts after the answer to round n-1
        // has been handled.
        workers.emplace_back([&, w] {
            for (int n = 0; n < kRounds; ++n) {
                PageRequest request;
                request.url = url("/page?w=" + std::to_string(w) + "&n=" + std::to_string(n));
                EXPECT_EQ(fetch(request), "page");
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();

    const auto requests = server.requestsTo("/page");
    // Five workers with 20 rounds make 100 requests. A lost one ends the test here.
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(kWorkers * kRounds));
    for (const RecordedRequest& request : requests) {
        const std::string cookies = request.header("Cookie");
        EXPECT_NE(cookies.find("session=1"), std::string::npos) << cookies;
        // A worker's own cookie from its previous round is always there: no answer's cookie
        // is lost to a concurrent one.
        const std::string worker = request.query.substr(2, 1);
        const int round = std::stoi(request.query.substr(request.query.find("&n=") + 3));
        // Round 0 has no earlier cookie to look for. In round 7, worker 2 must send "w2=6".
        if (round > 0) {
            EXPECT_NE(cookies.find("w" + worker + "=" + std::to_string(round - 1)),
                      std::string::npos)
                << request.target << " carried " << cookies;
        }
    }
    std::vector<std::string> values;
    for (const Cookie& cookie : CookieStore::system().cookies()) {
        values.push_back(cookie.name + "=" + cookie.value);
    }
    // The order in the store depends on which worker's first answer came in first, so the list is
    // sorted before it is compared.
    std::sort(values.begin(), values.end());
    // Each worker's last round is 19. One entry per worker shows that later rounds replaced the
    // cookie and did not add to it.
    EXPECT_EQ(values,
              (std::vector<std::string>{"session=1", "w0=19", "w1=19", "w2=19", "w3=19", "w4=19"}));
}

}  // namespace
}  // namespace quobix::web

namespace quobix::web {
namespace {

TEST(PageRequestProxy, BothSchemesGoThroughTheNamedProxy) {
    FakeMarketplace proxy;
    // Registered under the full address, because a client sends a proxy the whole address and not
    // just the path. Names under ".invalid" do not resolve, so the page can come only through the
    // proxy.
    proxy.serve("http://shop.example.invalid/offer/1.html", page("via proxy"));
    const std::string proxyAddress = "127.0.0.1:" + std::to_string(proxy.port());

    PageRequest plain;
    plain.url = "http://shop.example.invalid/offer/1.html";
    plain.proxy = proxyAddress;
    EXPECT_EQ(fetch(plain), "via proxy");

    PageRequest secure;
    // For https the client first asks the proxy to open a tunnel with CONNECT, naming host and
    // port. The path would go inside the tunnel, so the proxy does not get to see it.
    secure.url = "https://shop.example.invalid:8443/offer/1.html";
    secure.proxy = proxyAddress;
    EXPECT_EQ(fetch(secure), "");  // the fake refuses the tunnel

    const auto requests = proxy.requests();
    ASSERT_EQ(requests.size(), 2u);
    // Host names the shop and not the proxy, although the connection goes to the proxy's address.
    EXPECT_EQ(requests[0].header("Host"), "shop.example.invalid");
    EXPECT_EQ(requests[1].method, "CONNECT");
    EXPECT_EQ(requests[1].target, "shop.example.invalid:8443");
}

}  // namespace
}  // namespace quobix::web
