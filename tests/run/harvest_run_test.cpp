// Whole runs against the fake marketplace: five workers, one finishing, pause on the
// security check, the three stop answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "harvest/run/item_pipeline.h"
#include "package/package_file.h"
#include "run_fixture.h"
#include "session/summary_text.h"
#include "text/encoding.h"
#include "web/web_settings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

// Takes harvest runs from start to idle against the fake marketplace and checks what each leaves
// behind: the package, the log, the item list and the events. Most tests serve pages, fill the
// list and let the session run to its end. Those that need a moment in the middle hold pages
// behind a gate or let them stall, wait with eventually() until the workers are there, and then
// pause, stop or release them. A few build a HarvestRun of their own to replace its callbacks.
// Titles are compared as sets, because workers finish in no fixed order.
std::set<std::string> rowTitles(const std::vector<std::string>& rows) {
    std::set<std::string> titles;
    for (const std::string& row : rows) {
        // The title is the first field, between the opening quote and the first quote followed by
        // a comma. For a row that begins "ab",5 the end is 3, and substr(1, 2) gives ab. A row
        // without that ending gives an empty title, which then shows up in the compared set.
        const std::size_t end = row.find("\",", 1);
        titles.insert(row.substr(1, end == std::string::npos ? 0 : end - 1));
    }
    return titles;
}

using HarvestRunTest = RunTest;

// With three items for five workers, some workers find nothing to take. They must neither add a
// finishing of their own nor keep the run from ending, so the written line, the summary and the
// change to Idle are each expected once.
TEST_F(HarvestRunTest, ThreeRowsAndFiveWorkersFinishOnce) {
    const auto ids = numberedIds(3);
    serveOffers(ids);
    m_list.append(itemRows(ids));

    runToEnd();

    EXPECT_EQ(rowTitles(packageRows(m_package)),
              (std::set<std::string>{"宝贝100001", "宝贝100002", "宝贝100003"}));
    EXPECT_EQ(countMessages(m_log, " 文件写成功！"), 1U);
    EXPECT_EQ(countMessages(m_log, " 数据包存放位置" + m_package.string()), 1U);
    ASSERT_EQ(m_events.summaries().size(), 1U);
    // offerPage() shows no price, no picture and no category: every row is incomplete.
    EXPECT_EQ(counts(m_events.summaries()[0]), (RunCounts{3, 3, 0, 3}));
    EXPECT_EQ(m_events.phases(), (std::vector<RunPhase>{RunPhase::Running, RunPhase::Idle}));
    EXPECT_EQ(m_events.lastProgress(), (std::pair<std::size_t, std::size_t>{3, 3}));

    // Every item passes its lines in order, its done line counting the items done so far as
    // the progress does; the writing line names the fifth finisher.
    const auto messages = logMessages(m_log);
    std::size_t writing = 0;
    for (std::size_t k = 1; k <= 3; ++k) {
        // The number in a done line says how many items are done by then, not which item it was.
        // So 1, 2 and 3 must each appear once, whatever order the items finished in.
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [&](const std::string& m) {
                                    return m.ends_with(" 第：" + std::to_string(k) +
                                                       "/3 个宝贝 下载完成！");
                                }),
                  1)
            << k;
        // This number, unlike the one in the done line, is the item's place in the list: item 2 is
        // the row of 100002. That ties the line to one offer and gives the worker whose later
        // lines are searched for.
        const auto taken = std::find_if(messages.begin(), messages.end(), [&](const auto& m) {
            return m.find("  开始下载 第：" + std::to_string(k) + "/3 个宝贝:宝贝10000" +
                          std::to_string(k)) != std::string::npos;
        });
        ASSERT_NE(taken, messages.end()) << k;
        const std::string worker = taken->substr(0, taken->find("  开始下载"));  // "线程：N"
        // Each search starts where the one before ended, so a line is found only if it comes after
        // its forerunner. A miss gives messages.end(), from which the later searches find nothing
        // either, and the one check on done at the end covers the whole chain.
        const auto basic =
            std::find(taken, messages.end(),
                      worker + "  开始获取 第：" + std::to_string(k) + "/3 个宝贝   基本信息！");
        const auto basicDone =
            std::find(basic, messages.end(),
                      worker + "  获取成功 第：" + std::to_string(k) + "/3 个宝贝   基本信息！");
        // Only the worker is compared, since the count in this line depends on how many other
        // items were done first.
        const auto done = std::find_if(basicDone, messages.end(), [&](const std::string& m) {
            return m.starts_with(" " + worker + " 第：") && m.ends_with("/3 个宝贝 下载完成！");
        });
        EXPECT_NE(done, messages.end()) << "lines of item " << k << " out of order";
    }
    for (const std::string& message : messages) {
        if (message.find(" 正在写文件...") != std::string::npos) {
            ++writing;
            EXPECT_NE(message.find("个宝贝 下载完成！成功： 3 失败：0 正在写文件..."),
                      std::string::npos)
                << message;
        }
    }
    EXPECT_EQ(writing, 1U);

    EXPECT_TRUE(m_list.empty()) << "harvested rows leave the list";
    EXPECT_FALSE(m_list.isLocked());
    // The path belongs to the run that used it: once the run is over, both the state and the last
    // event show the default text again.
    EXPECT_EQ(session().state().savePath(), kSavePathDefaultText);
    EXPECT_EQ(m_events.savePaths().back(), kSavePathDefaultText);
}

TEST_F(HarvestRunTest, FiveHundredRowsAreEachTakenOnceAndGiveOneRowEach) {
    const auto ids = numberedIds(500);
    std::mt19937 random(7);
    for (const std::string& id : ids) {
        FakeResponse response;
        response.body = offerPage("宝贝" + id);
        response.delay = std::chrono::milliseconds(random() % 4);
        m_market.serve("/offer/" + id + ".html", response);
    }
    m_list.append(itemRows(ids));

    runToEnd();

    std::map<std::string, int> requests;
    for (const RecordedRequest& request : m_market.requests()) {
        if (request.path.starts_with("/offer/")) {
            ++requests[request.path];
        }
    }
    ASSERT_EQ(requests.size(), 500U);
    for (const auto& [path, count] : requests) {
        EXPECT_EQ(count, 1) << path;
    }
    const auto rows = packageRows(m_package);
    EXPECT_EQ(rows.size(), 500U);
    EXPECT_EQ(rowTitles(rows).size(), 500U);
    std::set<std::string> taken;
    for (const std::string& message : logMessages(m_log)) {
        // The worker's item-taken line (the main pictures' start line names no worker).
        const std::size_t at = message.find("  开始下载 第：");
        if (at != std::string::npos && message.starts_with("线程：")) {
            EXPECT_TRUE(taken.insert(message.substr(at, message.find(' ', at + 20) - at)).second)
                << message;
        }
    }
    EXPECT_EQ(taken.size(), 500U);
    // However the five workers interleave, the done lines count up one by one.
    std::size_t lastDone = 0;
    for (const std::string& message : logMessages(m_log)) {
        const std::size_t at = message.find(" 第：");
        if (message.ends_with("/500 个宝贝 下载完成！") && at != std::string::npos) {
            EXPECT_EQ(std::stoul(message.substr(at + std::string(" 第：").size())), lastDone + 1)
                << message;
            ++lastDone;
        }
    }
    EXPECT_EQ(lastDone, 500U);
    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{500, 500, 0, 500}));
    EXPECT_TRUE(m_list.empty());
}

TEST_F(HarvestRunTest, AnOfferListedTwiceIsHarvestedOnceAndItsDuplicatesGoWithIt) {
    const std::string a = "100001";
    const std::string b = "100002";
    const std::string c = "100003";  // not served: it fails, and its duplicate stays with it
    serveOffers({a, b});
    m_list.append(itemRows({a, b, a, c, c, b}));

    runToEnd();

    for (const std::string& id : {a, b, c}) {
        EXPECT_EQ(m_market.requestsTo("/offer/" + id + ".html").size(), 1U) << id;
    }
    EXPECT_EQ(rowTitles(packageRows(m_package)), (std::set<std::string>{"宝贝" + a, "宝贝" + b}));
    EXPECT_EQ(packageRows(m_package).size(), 2U);
    ASSERT_EQ(m_list.rowCount(), 2U);
    EXPECT_EQ(m_list.row(0).id, c);
    EXPECT_EQ(m_list.row(1).id, c);
    EXPECT_EQ(m_list.state(1).state, ItemState::Duplicate);
    const RunSummary summary = m_events.summaries().at(0);
    EXPECT_EQ(counts(summary), (RunCounts{3, 2, 1, 2}));  // the plain pages are incomplete
    EXPECT_EQ(summary.duplicates, 3U);
    EXPECT_NE(summaryText(summary).find("重复： 3"), std::string::npos) << summaryText(summary);
    EXPECT_TRUE(hasMessage(m_log, duplicateRowLog(a, 2, 0)));
    EXPECT_TRUE(hasMessage(m_log, duplicateRowLog(c, 4, 3)));
    EXPECT_TRUE(hasMessage(m_log, duplicateRowLog(b, 5, 1)));
}

TEST_F(HarvestRunTest, EveryItemFailingWritesNoPackageAndKeepsEveryRow) {
    const auto ids = numberedIds(4);  // nothing served: every page is a 404
    m_list.append(itemRows(ids));

    runToEnd();

    // A header alone imports nothing: no file, and the summary names none.
    EXPECT_FALSE(fs::exists(m_package));
    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{4, 0, 4}));
    EXPECT_TRUE(m_events.summaries().at(0).packagePath.empty());
    EXPECT_EQ(listIds(m_list), std::set<std::string>(ids.begin(), ids.end()));
    std::size_t itemDone = 0;
    for (const std::string& message : logMessages(m_log)) {
        if (message.ends_with("个宝贝 下载完成！")) {
            ++itemDone;
        }
    }
    EXPECT_EQ(itemDone, 4U) << "a failed item still logs its end";
}

TEST_F(HarvestRunTest, APageThatBreaksOffOrStallsHalfWayFailsItsItemWithTheReason) {
    const auto ids = numberedIds(4);
    serveOffers({ids[0], ids[3]});
    const std::string page = offerPage("宝贝" + ids[1]);
    // The cut lies behind the title, so the part that arrives would be enough to find one. The
    // item has to fail because the transfer did not complete, and not because something is missing
    // from the page.
    const std::size_t pastTheTitle = page.find("data-location");  // stock and location to come
    FakeResponse closed;
    closed.body = page;
    closed.closeAfterBytes = pastTheTitle;
    m_market.serve("/offer/" + ids[1] + ".html", closed);
    // The copy takes over the body and the cut, so closeAfterBytes has to be cleared for the
    // connection to stay open and stall. The page still carries the title of ids[1], yet the
    // failure line is expected with the title of ids[2], which comes from the list row.
    FakeResponse stalled = closed;
    stalled.closeAfterBytes.reset();
    stalled.stall = true;
    stalled.stallAfterBytes = pastTheTitle;
    m_market.serve("/offer/" + ids[2] + ".html", stalled);
    web::WebSettings settings;
    // One second of too little data ends the stalled transfer while runToEnd() waits. The limits
    // hold as long as the ScopedWebSettings object lives, so it has to stay in scope until the run
    // is over.
    settings.lowSpeedTime = std::chrono::seconds(1);
    settings.lowSpeedLimit = 1000;
    web::ScopedWebSettings limits(settings);
    m_list.append(itemRows(ids));

    runToEnd();

    EXPECT_EQ(rowTitles(packageRows(m_package)),
              (std::set<std::string>{"宝贝" + ids[0], "宝贝" + ids[3]}));
    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{4, 2, 2, 2}));
    EXPECT_EQ(listIds(m_list), (std::set<std::string>{ids[1], ids[2]}));
    EXPECT_EQ(m_events.lastProgress(), (std::pair<std::size_t, std::size_t>{4, 4}));
    // Counts the lines by their ending, because the worker and the count in front of it change
    // from run to run. The ending holds the reason, the offer and the row's title.
    const auto failed = [&](const std::string& id, std::string_view reason) {
        const std::string line = " 个宝贝 没有成功：详情页没有下载成功（" + std::string(reason) +
                                 "）（宝贝 " + id + "：宝贝" + id + "）";
        const auto messages = logMessages(m_log);
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.ends_with(line); });
    };
    EXPECT_EQ(failed(ids[1], "连接在回答完整之前断开"), 1);
    EXPECT_EQ(failed(ids[2], "服务器长时间没有发送数据"), 1);
}

TEST_F(HarvestRunTest, EachFailedItemSaysWhyAfterItsDoneLine) {
    const auto ids = numberedIds(3);
    serveOffers({ids[0]});
    FakeResponse noTitle;
    noTitle.body = toGbk("<html><body>这个页面没有宝贝</body></html>");
    m_market.serve("/offer/" + ids[1] + ".html", noTitle);  // ids[2] is not served: 404
    m_list.append(itemRows(ids));

    runToEnd();

    const std::vector<std::string> messages = logMessages(m_log);
    const auto lineEnding = [&](const std::string& end) {
        return std::find_if(messages.begin(), messages.end(),
                            [&](const std::string& m) { return m.ends_with(end); });
    };
    // The failure line names the offer and its row's title, right after the same worker's
    // done line with the same count.
    for (const auto& [id, reason] : {std::pair{ids[1], "详情页上没有宝贝标题"},
                                     std::pair{ids[2], "详情页回答错误（HTTP 404）"}}) {
        SCOPED_TRACE(id);
        const auto failedLine = lineEnding(std::string(" 个宝贝 没有成功：") + reason + "（宝贝 " +
                                           id + "：宝贝" + id + "）");
        ASSERT_NE(failedLine, messages.end());
        ASSERT_NE(failedLine, messages.begin());
        // The opening is everything before the failure text, that is the worker and its count. The
        // same opening in a done line shows that both lines are about the same item.
        const std::string opening = failedLine->substr(0, failedLine->find(" 个宝贝 没有成功："));
        // The search stops short of the failure line and returns that position when nothing is
        // found. A done line that came later would therefore count as missing.
        EXPECT_NE(std::find(messages.begin(), failedLine, opening + " 个宝贝 下载完成！"),
                  failedLine);
    }
    const auto finishing = session().lastFinishing();
    ASSERT_TRUE(finishing.has_value());
    std::vector<ItemFailure> failures = finishing->summary.failed;
    // The failures come in the order in which the workers met them, which is not fixed, so a copy
    // is sorted by offer before the comparison. The same is done in the test for throwing stages.
    std::sort(failures.begin(), failures.end(),
              [](const ItemFailure& a, const ItemFailure& b) { return a.offerId < b.offerId; });
    EXPECT_EQ(failures,
              (std::vector<ItemFailure>{{ids[1], "详情页上没有宝贝标题", "宝贝" + ids[1]},
                                        {ids[2], "详情页回答错误（HTTP 404）", "宝贝" + ids[2]}}));
}

TEST_F(HarvestRunTest, AStageThatThrowsFailsItsItemWithTheStageAndTheRunGoesOn) {
    const auto ids = numberedIds(4);
    serveOffers(ids);
    m_list.append(itemRows(ids));
    ItemPipeline pipeline = standardPipeline();
    const auto description =
        std::find_if(pipeline.begin(), pipeline.end(),
                     [](const PipelineStage& stage) { return stage.name == "宝贝描述"; });
    ASSERT_NE(description, pipeline.end());
    // Item 2 meets an error that says what it is, item 3 one that does not.
    pipeline.insert(description, PipelineStage{"宝贝描述", [&](ItemWork& work, const RunInputs&) {
                                                   if (work.item.offerId == ids[1]) {
                                                       throw std::runtime_error("页面结构变了");
                                                   }
                                                   if (work.item.offerId == ids[2]) {
                                                       throw 3;
                                                   }
                                               }});
    session().setPipeline(std::move(pipeline));

    runToEnd();

    const std::string withWhat = "处理“宝贝描述”时出错（页面结构变了）";
    const std::string withoutWhat = "处理“宝贝描述”时出错";
    const auto messages = logMessages(m_log);
    const auto linesEnding = [&](const std::string& end) {
        return std::count_if(messages.begin(), messages.end(),
                             [&](const std::string& m) { return m.ends_with(end); });
    };
    EXPECT_EQ(linesEnding("没有成功：" + withWhat + "（宝贝 " + ids[1] + "：宝贝" + ids[1] + "）"),
              1);
    EXPECT_EQ(
        linesEnding("没有成功：" + withoutWhat + "（宝贝 " + ids[2] + "：宝贝" + ids[2] + "）"), 1);
    EXPECT_EQ(rowTitles(packageRows(m_package)),
              (std::set<std::string>{"宝贝" + ids[0], "宝贝" + ids[3]}));
    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{4, 2, 2, 2}));
    EXPECT_EQ(listIds(m_list), (std::set<std::string>{ids[1], ids[2]}));
    ASSERT_TRUE(session().lastFinishing().has_value());
    std::vector<ItemFailure> failures = session().lastFinishing()->summary.failed;
    std::sort(failures.begin(), failures.end(),
              [](const ItemFailure& a, const ItemFailure& b) { return a.offerId < b.offerId; });
    EXPECT_EQ(failures, (std::vector<ItemFailure>{{ids[1], withWhat, "宝贝" + ids[1]},
                                                  {ids[2], withoutWhat, "宝贝" + ids[2]}}));
}

// A run in which nothing succeeded leaves the file that is there alone, whether it ends by
// itself or is stopped with "package what is done".
class NoSuccessTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        m_ids = numberedIds(3);
        m_list.append(itemRows(m_ids));
        fs::create_directories(m_package.parent_path());
        std::ofstream(m_package, std::ios::binary) << kEarlierPackage;
    }

    void expectNothingWritten() {
        EXPECT_EQ(fileBytes(m_package), kEarlierPackage);
        // A finishing did take place, so it has a value and a summary, but written stays false.
        // That differs from a stop without packaging, after which StopTest finds no summary at
        // all.
        ASSERT_TRUE(session().lastFinishing().has_value());
        EXPECT_FALSE(session().lastFinishing()->written);
        EXPECT_EQ(m_events.summaries().at(0).successes, 0U);
        EXPECT_EQ(countMessages(m_log, kNothingHarvestedLog), 1U);
        EXPECT_EQ(countMessages(m_log, " 文件写成功！"), 0U);
        EXPECT_EQ(listIds(m_list), std::set<std::string>(m_ids.begin(), m_ids.end()));
        EXPECT_FALSE(m_list.isLocked());
    }

    static constexpr const char* kEarlierPackage = "an earlier package\r\n";
    // Only the stop ends the stalled transfers.
    web::ScopedWebSettings m_patientTransfers{[] {
        web::WebSettings settings;
        settings.lowSpeedTime = std::chrono::seconds(600);
        return settings;
    }()};
    std::vector<std::string> m_ids;
};

TEST_F(NoSuccessTest, EveryItemFailing) {
    runToEnd();  // nothing served: every page is a 404
    expectNothingWritten();
}

TEST_F(NoSuccessTest, StoppedWithPackageBeforeAnySuccess) {
    for (const std::string& id : m_ids) {
        serveStalled(id);
    }
    ASSERT_EQ(session().startRun(), StartResult::Started);
    // Three requests for three items mean that every item is inside its stalled transfer when the
    // stop comes. Stopping earlier could end the run with items that no worker had reached.
    ASSERT_TRUE(eventually([&] { return m_market.requests().size() == m_ids.size(); }));
    ASSERT_TRUE(session().stop(StopMode::Package));
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
    expectNothingWritten();
}

TEST_F(HarvestRunTest, AFailedRowSharingItsNameWithAHarvestedOneStays) {
    // The upper row fails (nothing served), the lower one with the same name is harvested.
    serveOffers({"100002"});
    // The two rows differ only in the offer id, so removing harvested rows by title would take the
    // failed one away too.
    m_list.append({ItemRow{"同名宝贝", "", "", "100001"}, ItemRow{"同名宝贝", "", "", "100002"}});

    runToEnd();

    EXPECT_EQ(listIds(m_list), std::set<std::string>{"100001"});
}

TEST_F(HarvestRunTest, ASelectionMadeBeforeTheRunDecidesNothing) {
    // The seller selected the upper row, which fails; only the lower one is harvested.
    serveOffers({"100002"});
    m_list.append(itemRows({"100001", "100002"}));
    m_list.setSelected(0, true);

    runToEnd();

    EXPECT_EQ(listIds(m_list), std::set<std::string>{"100001"});
    ASSERT_EQ(m_events.summaries().size(), 1u);
    EXPECT_EQ(m_events.summaries()[0].successes, 1u);
}

// The last worker announces Idle on its own thread; a start from there could never join it.
TEST_F(HarvestRunTest, ARunCannotBeStartedFromItsOwnLastWorker) {
    // Tries to start a run from inside the Idle event, which arrives on the worker's thread. The
    // check of restarted limits it to one attempt, and its false answer is kept for the test's own
    // thread to look at.
    class RestartingEvents : public RunEvents {
    public:
        void runPhaseChanged(RunPhase phase) override {
            if (phase == RunPhase::Idle && run != nullptr && !restarted.has_value()) {
                restarted = run->start(HarvestRunSetup{});
            }
        }
        HarvestRun* run = nullptr;
        std::optional<bool> restarted;
    };
    RestartingEvents events;
    {
        // The run lives in an inner scope and so is destroyed before the events object it reports
        // to.
        HarvestRun run(m_log, events);
        events.run = &run;
        HarvestRunSetup setup;
        setup.items.push_back({"100001", "宝贝100001"});  // not served: the item fails
        setup.inputs.hosts = m_hosts;
        ASSERT_TRUE(run.start(std::move(setup)));
        ASSERT_TRUE(run.waitUntilIdle(kHangGuard));
        EXPECT_EQ(events.restarted, std::optional<bool>(false));
        // From the front end's thread the next run starts, after the last one's workers.
        events.run = nullptr;
        // An empty setup is enough to show that a new run is accepted and reaches Idle. events.run
        // was cleared first, so the Idle of this run makes no further attempt.
        EXPECT_TRUE(run.start(HarvestRunSetup{}));
        ASSERT_TRUE(run.waitUntilIdle(kHangGuard));
    }  // every worker joined here, none left behind
}

TEST_F(HarvestRunTest, ARowIsRecordedOutsideTheRunLockBeforeTheListShowsItDone) {
    const auto ids = numberedIds(8);
    serveOffers(ids);
    HarvestRun run(m_log, m_events);
    std::mutex mutex;
    std::set<std::size_t> recorded;
    std::vector<std::string> faults;
    HarvestRunSetup setup;
    for (const std::string& id : ids) {
        setup.items.push_back({id, "宝贝" + id});
    }
    setup.inputs.hosts = m_hosts;
    setup.rowAdded = [&](const RunItem& item, const ItemRecord&, std::string_view) {
        // The run's state can be read from here: the run lock is not held. Read under the
        // test's lock, so that every item recorded so far had joined the body by then.
        std::lock_guard lock(mutex);
        const std::size_t successes = run.progress().successes;
        recorded.insert(std::stoul(item.offerId) - 100001);
        if (successes < recorded.size()) {
            faults.push_back(item.offerId + " recorded before it joined the body");
        }
        return false;
    };
    setup.markDone = [&](std::size_t row) {
        std::lock_guard lock(mutex);
        if (!recorded.contains(row)) {
            faults.push_back(ids[row] + " shown done before it was recorded");
        }
    };

    ASSERT_TRUE(run.start(std::move(setup)));
    ASSERT_TRUE(run.waitUntilIdle(kHangGuard));

    std::lock_guard lock(mutex);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_EQ(recorded.size(), ids.size());
}

// A record the caller keeps (its journal) is let go of by the run: the finishing gets it
// from there, the others from the run.
TEST_F(HarvestRunTest, ARecordTheCallerKeepsIsNotHeldToTheEnd) {
    const auto ids = numberedIds(6);
    serveOffers(ids);
    HarvestRun run(m_log, m_events);
    std::mutex mutex;
    std::optional<FinishRequest> finishing;
    HarvestRunSetup setup;
    for (const std::string& id : ids) {
        setup.items.push_back({id, "宝贝" + id});
    }
    setup.inputs.hosts = m_hosts;
    const auto keptByCaller = [](const std::string& offerId) { return offerId.back() % 2 == 0; };
    setup.rowAdded = [&](const RunItem& item, const ItemRecord&, std::string_view) {
        return keptByCaller(item.offerId);
    };
    setup.finish = [&](FinishRequest& request) {
        std::lock_guard lock(mutex);
        finishing = std::move(request);
    };

    ASSERT_TRUE(run.start(std::move(setup)));
    ASSERT_TRUE(run.waitUntilIdle(kHangGuard));

    std::lock_guard lock(mutex);
    ASSERT_TRUE(finishing);
    ASSERT_EQ(finishing->items.size(), ids.size());
    ASSERT_EQ(finishing->harvestedRows.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const std::string& id = ids[finishing->harvestedRows[i]];
        EXPECT_EQ(finishing->items[i] == nullptr, keptByCaller(id)) << id;
        if (finishing->items[i] != nullptr) {
            EXPECT_EQ(finishing->items[i]->offerId, id);
        }
    }
}

TEST_F(HarvestRunTest, WorkersThatCannotStartStillEndTheRunWithOneFinishing) {
    const auto ids = numberedIds(6);
    serveOffers(ids);
    struct Case {
        const char* what;
        std::set<int> failing;  // the thread starts (1 to 5) that fail
    };
    const Case cases[] = {{"two of five", {2, 4}}, {"all five", {1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HarvestRun run(m_log, m_events);
        std::mutex mutex;
        std::vector<FinishRequest> finishings;
        HarvestRunSetup setup;
        for (const std::string& id : ids) {
            setup.items.push_back({id, "宝贝" + id});
        }
        setup.inputs.hosts = m_hosts;
        setup.finish = [&](FinishRequest& request) {
            std::lock_guard lock(mutex);
            finishings.push_back(std::move(request));
        };
        int starts = 0;
        setup.startThread = [&](std::function<void()> body) {
            if (c.failing.contains(++starts)) {
                throw std::system_error(
                    std::make_error_code(std::errc::resource_unavailable_try_again));
            }
            return std::thread(std::move(body));
        };

        ASSERT_TRUE(run.start(std::move(setup)));
        ASSERT_TRUE(run.waitUntilIdle(kHangGuard));

        std::lock_guard lock(mutex);
        ASSERT_EQ(finishings.size(), 1u);
        EXPECT_EQ(finishings[0].total, ids.size());
        // Any worker that did start takes every item; with none, nothing was harvested.
        EXPECT_EQ(finishings[0].successes, c.failing.size() < 5 ? ids.size() : 0u);
        EXPECT_EQ(finishings[0].harvestedRows.size(), finishings[0].successes);
        EXPECT_FALSE(run.running());
    }
}

TEST_F(HarvestRunTest, SecurityCheckPausesEveryWorkerAndOneResumeContinuesThemAll) {
    const auto ids = numberedIds(10);
    auto gate = newGate();
    for (const std::string& id : ids) {
        if (id == "100002") {
            FakeResponse check;
            check.body = readFixture("detail/security_check.html");
            m_market.serve("/offer/" + id + ".html", check);
        } else {
            serveGated(id, gate, offerPage("宝贝" + id));
        }
    }
    m_list.append(itemRows(ids));
    ASSERT_EQ(session().startRun(), StartResult::Started);

    // The other four are held inside their transfers, which have not answered yet.
    ASSERT_TRUE(eventually([&] { return run().control().waitingWorkers() == 5; }));
    EXPECT_EQ(session().pauseCaption(), kResumeCaption);
    const std::string address =
        m_market.origin() + "/offer/100002.html?spm=0.0.0.0.G2RPwY&sk=consign";
    EXPECT_EQ(m_events.securityChecks(), std::vector<std::string>{address});
    EXPECT_EQ(session().state().loginAddress().current(m_hosts), address);
    std::size_t securityLines = 0;
    for (const std::string& message : logMessages(m_log)) {
        if (message.ends_with("  请点IE图标打开登陆窗口输入验证码！输入后，关闭窗口，并点继续！")) {
            ++securityLines;
        }
    }
    EXPECT_EQ(securityLines, 1U);

    gate->open();
    session().togglePause();  // one press of "继续"
    EXPECT_EQ(session().pauseCaption(), kPauseCaption);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{10, 9, 1, 9}));
    EXPECT_EQ(listIds(m_list), std::set<std::string>{"100002"}) << "the checked item stays";
    EXPECT_EQ(m_market.requestsTo("/offer/100002.html").size(), 1U) << "not fetched again";
}

TEST_F(HarvestRunTest, PauseButtonHoldsWorkersInTheirTransfersUntilResumed) {
    const auto ids = numberedIds(6);
    auto gate = newGate();
    for (const std::string& id : ids) {
        serveGated(id, gate, offerPage("宝贝" + id));
    }
    m_list.append(itemRows(ids));
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return m_market.requests().size() == 5; }));

    session().togglePause();
    EXPECT_EQ(session().pauseCaption(), kResumeCaption);
    ASSERT_TRUE(eventually([&] { return run().control().waitingWorkers() == 5; }));
    gate->open();
    session().togglePause();
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{6, 6, 0, 6}));
    EXPECT_EQ(m_events.captions().back(), kPauseCaption);
    // The pause and its end are logged once each, in that order.
    const auto messages = logMessages(m_log);
    const auto paused = std::find(messages.begin(), messages.end(), " 暂停采集，点“继续”接着采集");
    const auto resumed = std::find(messages.begin(), messages.end(), " 继续采集");
    ASSERT_NE(paused, messages.end());
    ASSERT_NE(resumed, messages.end());
    EXPECT_LT(paused, resumed);
    EXPECT_EQ(countMessages(m_log, " 暂停采集，点“继续”接着采集"), 1U);
    EXPECT_EQ(countMessages(m_log, " 继续采集"), 1U);
}

// Items 1-6 succeed, 7 has no title, 8-10 hang in transfers that never end.
class StopTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        m_ids = serveTenWithOneUntitledAndThreeStalled();
    }

    void startAndWaitForTheStall() {
        ASSERT_EQ(session().startRun(), StartResult::Started);
        ASSERT_TRUE(eventually([&] { return run().progress().done == 7; }));
        ASSERT_TRUE(eventually([&] {
            std::size_t pages = 0;
            for (const RecordedRequest& request : m_market.requests()) {
                if (request.path.starts_with("/offer/")) {
                    ++pages;
                }
            }
            return pages == 10;
        }));
    }

    // Only the stop can end the stalled transfers within the test's life.
    web::ScopedWebSettings m_patientTransfers{[] {
        web::WebSettings settings;
        settings.lowSpeedTime = std::chrono::seconds(600);
        return settings;
    }()};
    std::vector<std::string> m_ids;
};

TEST_F(StopTest, YesPackagesTheFinishedRowsAndKeepsTheRest) {
    startAndWaitForTheStall();
    m_dialogs.stopAnswer = [] { return StopAnswer::Yes; };

    EXPECT_EQ(session().stopClicked(), StopAnswer::Yes);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    ASSERT_EQ(m_dialogs.stopQuestions.size(), 1U);
    EXPECT_EQ(m_dialogs.stopQuestions[0].title, "是否将已完成的宝贝生成数据包！");
    EXPECT_EQ(m_dialogs.stopQuestions[0].text,
              "点< 是 >---中止并将已完成的宝贝生成数据包！\r\n\r\n点< 否 >---直接中止！\r\n\r\n"
              "点<取消>---不中止返回继续处理！");
    EXPECT_EQ(rowTitles(packageRows(m_package)).size(), 6U);
    // The untitled item failed; the three the stop cut short failed at nothing: they are
    // left, not failures.
    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{10, 6, 1, 6, 3}));
    EXPECT_TRUE(m_events.summaries().at(0).stopped);
    EXPECT_EQ(listIds(m_list), (std::set<std::string>{m_ids[6], m_ids[7], m_ids[8], m_ids[9]}));
    EXPECT_EQ(countMessages(m_log, " 文件写成功！"), 1U);
    for (const std::string& message : logMessages(m_log)) {
        EXPECT_EQ(message.find("正在写文件"), std::string::npos) << message;
    }
    EXPECT_EQ(m_events.phases().back(), RunPhase::Idle);
    EXPECT_FALSE(session().stop(StopMode::Package)) << "nothing left to stop";
}

TEST_F(StopTest, NoAfterPauseEndsEveryWorkerAndWritesNothing) {
    startAndWaitForTheStall();
    // The run is paused first so that the stop has to reach workers that are waiting in the pause
    // and not only in a transfer. If it did not wake them, waitUntilIdle() would never see the
    // end.
    session().togglePause();
    m_dialogs.stopAnswer = [] { return StopAnswer::No; };

    EXPECT_EQ(session().stopClicked(), StopAnswer::No);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_FALSE(fs::exists(m_package));
    EXPECT_TRUE(m_events.summaries().empty());
    // With this answer not even the six harvested rows leave the list, as no package holds them.
    EXPECT_EQ(m_list.rowCount(), 10U);
    EXPECT_FALSE(m_list.isLocked());
    EXPECT_EQ(m_events.phases().back(), RunPhase::Idle);
}

// Every worker waits for its item's description, which comes in on the worker's pool and
// never arrives, and holds the next item, taken ahead with its page. A stop ends the
// transfers beside the steps at once; the items taken ahead were never at work, and every
// item stays in the list.
TEST_F(HarvestRunTest, StopEndsTheDownloadsBesideTheStepsAndKeepsTheItemsTakenAhead) {
    const web::ScopedWebSettings patientTransfers([] {
        web::WebSettings settings;
        settings.lowSpeedTime = std::chrono::seconds(600);  // only the stop ends a stall
        return settings;
    }());
    FakeResponse description;
    description.body = offerDetailsScript("<p>描述</p>");
    description.stall = true;
    m_market.serve("/desc/stalled.js", description);
    const auto ids = numberedIds(12);
    for (const std::string& id : ids) {
        FakeResponse page;
        page.body = offerPage("宝贝" + id, m_market.origin() + "/desc/stalled.js");
        m_market.serve("/offer/" + id + ".html", page);
    }
    m_list.append(itemRows(ids));
    ASSERT_EQ(session().startRun(), StartResult::Started);
    const auto pagesRequested = [&] {
        std::size_t pages = 0;
        for (const RecordedRequest& request : m_market.requests()) {
            pages += request.path.starts_with("/offer/") ? 1U : 0U;
        }
        return pages;
    };
    // Five items at work, five taken ahead; nothing more is taken while they wait.
    ASSERT_TRUE(eventually([&] {
        return m_market.requestsTo("/desc/stalled.js").size() == 5 && pagesRequested() == 10;
    }));
    EXPECT_EQ(run().progress().taken, 10U);

    m_dialogs.stopAnswer = [] { return StopAnswer::No; };
    EXPECT_EQ(session().stopClicked(), StopAnswer::No);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(m_list.rowCount(), 12U);
    EXPECT_FALSE(m_list.isLocked());
    EXPECT_EQ(pagesRequested(), 10U);
    EXPECT_EQ(m_events.phases().back(), RunPhase::Idle);
    // Each item at work logged its start once; no item taken ahead did.
    std::size_t started = 0;
    for (const std::string& message : logMessages(m_log)) {
        started += message.find("  开始下载 第：") != std::string::npos ? 1U : 0U;
    }
    EXPECT_EQ(started, 5U);
}

TEST_F(HarvestRunTest, CancelLeavesTheRunGoing) {
    const auto ids = numberedIds(3);
    auto gate = newGate();
    for (const std::string& id : ids) {
        serveGated(id, gate, offerPage("宝贝" + id));
    }
    m_list.append(itemRows(ids));
    ASSERT_EQ(session().startRun(), StartResult::Started);

    // The fixture's own stop answer is left in place here, and it is Cancel. The gate keeps the
    // three items unfinished, so there is still a run to ask about.
    EXPECT_EQ(session().stopClicked(), StopAnswer::Cancel);
    EXPECT_TRUE(session().running());
    gate->open();
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{3, 3, 0, 3}));
    EXPECT_EQ(countMessages(m_log, " 文件写成功！"), 1U);
}

// The run ends while the question is open: the question is told to close, the run finishes
// as it would have, and the answer that still comes acts on nothing.
TEST_F(HarvestRunTest, YesAnsweredAfterTheRunEndedDoesNotFinishTwice) {
    const auto ids = numberedIds(2);
    auto gate = newGate();
    for (const std::string& id : ids) {
        serveGated(id, gate, offerPage("宝贝" + id));
    }
    m_list.append(itemRows(ids));
    ASSERT_EQ(session().startRun(), StartResult::Started);
    // The question stays open while the last worker finishes the package.
    m_dialogs.stopAnswer = [&] {
        gate->open();
        EXPECT_TRUE(session().waitUntilIdle(kHangGuard));
        return StopAnswer::Yes;
    };

    EXPECT_EQ(session().stopClicked(), StopAnswer::RunEnded);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(m_dialogs.stopQuestionCloses, 1);
    EXPECT_EQ(countMessages(m_log, kStopQuestionWithdrawnLog), 1U);
    // One summary and one written line show that the late Yes did not package the two rows a
    // second time.
    EXPECT_EQ(m_events.summaries().size(), 1U);
    EXPECT_EQ(countMessages(m_log, " 文件写成功！"), 1U);
    EXPECT_EQ(rowTitles(packageRows(m_package)).size(), 2U);
    // A normal end: its " 正在写文件..." line is there.
    const std::vector<std::string> messages = logMessages(m_log);
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.ends_with("正在写文件..."); }),
              1);

    // A question asked now, with no run left, is not asked at all.
    EXPECT_EQ(session().stopClicked(), StopAnswer::Cancel);
    EXPECT_EQ(m_dialogs.stopQuestions.size(), 1U);
}

TEST_F(HarvestRunTest, FailedWriteKeepsTheHarvestedRowsAndSaysSo) {
    const auto ids = numberedIds(2);
    serveOffers(ids);
    m_list.append(itemRows(ids));
    // A directory cannot be opened as a file for writing, so the harvest succeeds and only the
    // last step fails.
    fs::create_directories(m_package);  // a folder where the file should go

    runToEnd();

    EXPECT_EQ(countMessages(m_log, " 文件写成功！"), 0U);
    bool reported = false;
    for (const std::string& message : logMessages(m_log)) {
        reported = reported || message.starts_with(" 文件写失败！");
    }
    EXPECT_TRUE(reported);
    // Both rows were harvested, but they may leave the list only once the package is on disk. Here
    // they stay, so the seller can run them again.
    EXPECT_EQ(m_list.rowCount(), 2U);
    ASSERT_TRUE(session().lastFinishing().has_value());
    EXPECT_FALSE(session().lastFinishing()->written);
}

TEST_F(HarvestRunTest, TitleCleaningTakesTheBrandWordsWhenTheWizardAsks) {
    FakeResponse response;
    response.body = offerPage("NIKE耐克夏季T恤");
    m_market.serve("/offer/100001.html", response);
    m_list.append(itemRows({"100001"}));
    m_dialogs.wizardPage.removeBrandWords = true;
    // The word nike is given in small letters and has to match NIKE in the title, so case does not
    // count. With 耐克 taken out as well, NIKE耐克夏季T恤 becomes 夏季T恤, and the T that belongs to no
    // brand word remains.
    session().setBrandWords({"nike", "耐克"});

    runToEnd();

    EXPECT_EQ(rowTitles(packageRows(m_package)), std::set<std::string>{"夏季T恤"});
}

}  // namespace
}  // namespace quobix::test
