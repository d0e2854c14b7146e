/*
 * Checks which hosts a pacer holds back, and how a held request behaves on a thread that has one.
 * The first test only asks paces(); the others install a pacer for a scope and fetch from a fake
 * local server. They use a turn of ten minutes, so a page request that has to wait cannot finish
 * by chance during the test. Pacer and abort check are set up on the thread that does the
 * fetching.
 */
#include "web/request_pacer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <tuple>

#include "support/fake_marketplace.h"
#include "support/waiting.h"
#include "support/web_test_helpers.h"
#include "web/page_request.h"
#include "web/transfer_abort.h"

namespace quobix::web {
namespace {

using test::page;

TEST(RequestPacer, PacesItsHostsAndTheirSubdomainsOnly) {
    const RequestPacer pacer(std::chrono::milliseconds(100), {"1688.com", "127.0.0.1"});
    // A host counts when it equals a listed name or ends in a dot followed by it. So "x1688.com"
    // fails for want of the dot, and "1688.com.example" because the name is not at its end.
    const struct {
        const char* host;
        bool paced;
    } cases[] = {
        {"1688.com", true},          {"detail.1688.com", true},
        {"shop123.1688.com", true},  {"127.0.0.1", true},
        {"x1688.com", false},        {"cbu01.alicdn.com", false},
        {"1688.com.example", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pacer.paces(c.host), c.paced) << c.host;
    }
    EXPECT_FALSE(RequestPacer(std::chrono::milliseconds(0), {"1688.com"}).paces("1688.com"))
        << "no interval paces nothing";
}

class RequestPacerTest : public test::WebServerTest {};

// With a turn of ten minutes, a second page request can only wait; pictures go by it, and
// the thread's abort check ends its wait without a byte sent.
TEST_F(RequestPacerTest, PicturesPassAndTheAbortCheckEndsTheWait) {
    server.serve("/page.html", page("a page"));
    server.serve("/picture.jpg", page("picture bytes"));
    const std::string origin = server.origin();
    auto pacer = std::make_shared<RequestPacer>(std::chrono::minutes(10),
                                                std::vector<std::string>{"127.0.0.1"});
    // Both flags are written on one thread and read on the other, hence atomic.
    std::atomic<bool> stop{false};
    std::atomic<bool> pictureCame{false};

    // The async policy forces a separate thread; a deferred task would not start before get(), and
    // the wait for pictureCame would run out.
    auto waiting = std::async(std::launch::async, [&] {
        const ScopedAbortCheck check([&] { return stop.load(); });
        const ScopedPacer pacing(pacer);
        // This takes the free turn at once, which puts the next page ten minutes away.
        const std::string first = fetchPageText(origin + "/page.html");
        // The pictures' first try goes through the page request, as a picture.
        PageRequest picture;
        picture.url = origin + "/picture.jpg";
        picture.kind = RequestKind::Picture;
        const std::string pictureBytes = fetch(picture);
        // Set only once the picture has been fetched, so the main thread cannot stop the run
        // before that.
        pictureCame = true;
        PageRequest second;
        second.url = origin + "/page.html";
        // The returned text is of no interest; the reason for the failure is read from the request
        // afterwards.
        fetch(second);
        return std::tuple{first, pictureBytes, second.failure};
    });
    // The picture came by the first page's turn; the second page waits for its own.
    ASSERT_TRUE(test::eventually([&] { return pictureCame.load(); }));
    // Stopping any earlier could end the first page or the picture instead of the second page.
    stop = true;
    ASSERT_EQ(waiting.wait_for(test::kHangGuard), std::future_status::ready);
    const auto [first, pictureBytes, failure] = waiting.get();
    EXPECT_EQ(first, "a page");
    EXPECT_EQ(pictureBytes, "picture bytes");
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, FailureKind::Stopped);
    // The single recorded request is the first page's; the second was stopped before it reached
    // the server.
    EXPECT_EQ(server.requestsTo("/page.html").size(), 1U);
}

TEST_F(RequestPacerTest, AThreadWithoutThePacerIsNotHeld) {
    server.serve("/page.html", page("a page"));
    auto pacer = std::make_shared<RequestPacer>(std::chrono::minutes(10),
                                                std::vector<std::string>{"127.0.0.1"});
    {
        const ScopedPacer pacing(pacer);
        EXPECT_EQ(fetchPageText(server.origin() + "/page.html"), "a page");
    }
    // Leaving the scope above must take the pacer off the thread again.
    EXPECT_EQ(currentPacer(), nullptr);
    // The pacer's turn is still ten minutes off, so an answer here shows that nothing holds this
    // thread any more.
    EXPECT_EQ(fetchPageText(server.origin() + "/page.html"), "a page");
}

}  // namespace
}  // namespace quobix::web
