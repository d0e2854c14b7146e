// Long runs against the fake marketplace: pacing the page requests, waiting out the
// marketplace's anti-robot answer, rows that say what they lack, and the pages kept for a
// report.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include "harvest/run/check_wait.h"
#include "run_fixture.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::size_t countContaining(const MemoryRunLog& log, const std::string& part) {
    const auto messages = logMessages(log);
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(),
                      [&](const std::string& m) { return m.find(part) != std::string::npos; }));
}

std::vector<RecordedRequest> detailRequests(const FakeMarketplace& market) {
    std::vector<RecordedRequest> pages;
    for (const RecordedRequest& request : market.requests()) {
        if (request.path.starts_with("/offer/")) {
            pages.push_back(request);
        }
    }
    std::sort(pages.begin(), pages.end(),
              [](const auto& a, const auto& b) { return a.arrivedAt < b.arrivedAt; });
    return pages;
}

TEST(CheckWaits, EachWaitDoublesUpToTheCapAndTheNinthCheckGivesUp) {
    EXPECT_EQ(checkWaitLength(60s, 1), 60s);
    EXPECT_EQ(checkWaitLength(60s, 4), 480s);
    EXPECT_EQ(checkWaitLength(30min, 3), kMaxCheckWait);
    EXPECT_EQ(checkWaitLength(1ms, 200), kMaxCheckWait) << "no overflow on the way to the cap";

    // Waits of 1, 2, 4, ... ms: a check during a wait joins it, one after it starts the next.
    CheckWaits waits(1ms);
    for (int number = 1; number <= kMaxCheckWaits; ++number) {
        const auto wait = waits.meet();
        ASSERT_TRUE(wait);
        EXPECT_EQ(wait->number, number);
        EXPECT_FALSE(wait->joined);
        if (number == kMaxCheckWaits) {
            const auto joined = waits.meet();
            ASSERT_TRUE(joined);
            EXPECT_TRUE(joined->joined);
            EXPECT_EQ(joined->number, number);
        }
        std::this_thread::sleep_until(wait->until + 1ms);
    }
    EXPECT_FALSE(waits.meet());
}

class LongRunTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // Only the detail pages are asked for: every request the server sees is a page.
        for (const HostKey key : {HostKey::CategorySearch, HostKey::Props, HostKey::Archive,
                                  HostKey::Secondary, HostKey::Offer, HostKey::Spu}) {
            m_hosts.set(key, "");
        }
    }

    // The offer answers the anti-robot page to its first `checks` requests, then its page;
    // with a gate, the first answer waits for it.
    void serveCheckedOffer(const std::string& id, int checks,
                           std::shared_ptr<Gate> gate = nullptr) {
        auto asked = std::make_shared<std::atomic<int>>(0);
        m_market.serve("/offer/" + id + ".html", [asked, checks, id, gate](const RecordedRequest&) {
            if (gate) {
                gate->wait();
            }
            FakeResponse response;
            response.body =
                ++*asked <= checks ? readFixture("detail/anti_robot.html") : offerPage("宝贝" + id);
            return response;
        });
    }
};

TEST_F(LongRunTest, PacedPageRequestsOfAllWorkersKeepTheirDistance) {
    const auto ids = numberedIds(10);
    serveOffers(ids);
    m_list.append(itemRows(ids));
    m_options.setPaceMilliseconds(300);

    runToEnd();

    EXPECT_EQ(m_events.summaries().at(0).successes, 10U);
    const auto pages = detailRequests(m_market);
    ASSERT_EQ(pages.size(), 10U);
    // The pacer spaces the sends at least 300 ms apart. The server reads each request a
    // moment after it was sent, and that moment differs a little from one request to the
    // next on a busy machine: each gap is allowed that much, the whole run only its ends'.
    for (std::size_t i = 1; i < pages.size(); ++i) {
        EXPECT_GE(pages[i].arrivedAt - pages[i - 1].arrivedAt, 300ms - 50ms) << "request " << i;
    }
    EXPECT_GE(pages.back().arrivedAt - pages.front().arrivedAt, 9 * 300ms - 50ms);
}

TEST_F(LongRunTest, WithoutPacingFiveWorkersAskAtOnce) {
    const auto ids = numberedIds(5);
    const auto gate = newGate();
    for (const std::string& id : ids) {
        serveGated(id, gate, offerPage("宝贝" + id));
    }
    m_list.append(itemRows(ids));
    ASSERT_EQ(session().startRun(), StartResult::Started);

    // All five requests are in while no answer has left.
    EXPECT_TRUE(eventually([&] { return detailRequests(m_market).size() == 5; }));
    gate->open();
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
    EXPECT_EQ(m_events.summaries().at(0).successes, 5U);
}

TEST_F(LongRunTest, AStopEndsTheWaitForThePaceAtOnce) {
    const auto ids = numberedIds(3);
    serveOffers(ids);
    m_list.append(itemRows(ids));
    m_options.setPaceMilliseconds(kMaxPaceMilliseconds);  // ten minutes
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return run().progress().done == 1; }));

    ASSERT_TRUE(session().stop(StopMode::Package));
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
    EXPECT_EQ(detailRequests(m_market).size(), 1U);
    EXPECT_EQ(m_events.summaries().at(0).successes, 1U);
}

TEST_F(LongRunTest, AnItemThatMeetsTheAntiRobotAnswerSucceedsAfterTwoWaits) {
    m_checkWaitSecond = 20ms;
    m_options.setCheckWaitSeconds(1);
    const auto ids = numberedIds(3);
    serveOffers({ids[0], ids[2]});
    serveCheckedOffer(ids[1], 2);
    m_list.append(itemRows(ids));

    runToEnd();

    EXPECT_EQ(m_events.summaries().at(0).successes, 3U);
    EXPECT_TRUE(m_list.empty());
    EXPECT_EQ(m_market.requestsTo("/offer/" + ids[1] + ".html").size(), 3U);
    EXPECT_EQ(countContaining(m_log, "宝贝 " + ids[1] + " 遇到验证码拦截，所有线程暂停，"), 2U);
    EXPECT_EQ(countContaining(m_log, "（第 1/8 次等待）"), 1U);
    EXPECT_EQ(countContaining(m_log, "（第 2/8 次等待）"), 1U);
    EXPECT_TRUE(m_events.securityChecks().empty()) << "nobody is asked to solve it";
}

TEST_F(LongRunTest, AfterEightWaitsTheRunStopsWithItsPackageAndKeepsTheRest) {
    m_checkWaitSecond = 1ms;  // waits of 1, 2, 4, ... 128 ms
    m_options.setCheckWaitSeconds(1);
    const auto ids = numberedIds(2);
    serveOffers({ids[0]});
    // The checks hold every worker: the first comes once the other item is done.
    const auto gate = newGate();
    serveCheckedOffer(ids[1], 1000, gate);
    m_list.append(itemRows(ids));
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return run().progress().done == 1; }));
    gate->open();
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(countContaining(m_log, "次等待）"), 8U);
    EXPECT_EQ(countContaining(m_log, "又遇到验证码拦截：已等待 8 次，停止采集"), 1U);
    EXPECT_EQ(m_market.requestsTo("/offer/" + ids[1] + ".html").size(), 9U);
    // As a stop with 是: the package holds what is done, the list keeps the rest.
    EXPECT_EQ(packageRows(m_package).size(), 1U);
    EXPECT_EQ(listIds(m_list), (std::set<std::string>{ids[1]}));
    EXPECT_EQ(m_events.summaries().at(0).successes, 1U);
}

TEST_F(LongRunTest, AStopOrAPauseDuringAWaitActsAtOnce) {
    m_options.setCheckWaitSeconds(kMaxCheckWaitSeconds);  // an hour
    const auto ids = numberedIds(3);
    serveCheckedOffer(ids[0], 1000);
    serveOffers({ids[1], ids[2]});
    m_list.append(itemRows(ids));
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return countContaining(m_log, "次等待）") == 1; }));

    // The pause takes over the held workers and the caption says so.
    session().togglePause();
    EXPECT_EQ(session().pauseCaption(), "继续");
    ASSERT_TRUE(session().stop(StopMode::Package));
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
    EXPECT_EQ(m_market.requestsTo("/offer/" + ids[0] + ".html").size(), 1U);
    EXPECT_TRUE(listIds(m_list).count(ids[0]));
}

// A 商机助理 offer with a title and stock but no price and no picture, harvested with its
// page kept; `toPackage`: the setting for incomplete rows.
class IncompleteRowTest : public LongRunTest {
protected:
    void runIncompleteOffer(bool toPackage) {
        useAlibabaKindFromSettings();
        m_options.setIncompleteToPackage(toPackage);
        m_options.setKeepPagesFolder((m_dir / "pages").string());
        serveOffers({"700001"});
        m_list.append(itemRows({"700001"}));

        runToEnd();

        EXPECT_EQ(countContaining(m_log, " 个宝贝 700001 不完整，缺少：价格、主图"), 1U);
        const RunSummary summary = m_events.summaries().at(0);
        EXPECT_EQ(summary.incomplete, 1U);
        EXPECT_EQ(summary.successes, toPackage ? 1U : 0U);
        EXPECT_EQ(listIds(m_list).size(), toPackage ? 0U : 1U);

        // The page is kept once, for the owner alone, under a name of the program's making.
        const fs::path folder = m_dir / "pages";
        struct stat info {};
        ASSERT_EQ(::stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700U);
        std::vector<fs::path> kept;
        for (const auto& entry : fs::directory_iterator(folder)) {
            kept.push_back(entry.path());
        }
        ASSERT_EQ(kept.size(), 1U);
        const std::string name = kept[0].filename().string();
        EXPECT_TRUE(name.starts_with("700001-") && name.ends_with("-incomplete.html")) << name;
        EXPECT_NE(fileBytes(kept[0]).find("宝贝700001"), std::string::npos);
    }
};

TEST_F(IncompleteRowTest, ByDefaultGoesIntoThePackageAndIsCounted) {
    runIncompleteOffer(true);
    EXPECT_EQ(alibabaRows(m_package).size(), 1U);
}

TEST_F(IncompleteRowTest, KeptOutItFailsWithWhatItLacksAndStaysInTheList) {
    runIncompleteOffer(false);
    const auto finishing = session().lastFinishing();
    ASSERT_TRUE(finishing);
    ASSERT_EQ(finishing->summary.failed.size(), 1U);
    EXPECT_EQ(finishing->summary.failed[0].reason, "不完整，缺少：价格、主图");
}

}  // namespace
}  // namespace quobix::test
