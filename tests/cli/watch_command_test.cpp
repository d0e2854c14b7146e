// quobix-cli watch against the fake marketplace, after a real harvest has filled the
// catalogue; the catalogue read back by Python's sqlite3 module.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test.h"
#include "support/fake_marketplace.h"
#include "support/files.h"
#include "support/offer_pages.h"
#include "support/waiting.h"
#include "text/strings.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;
using test::countOf;

// An offer page with variants, each with its price and stock: the fixture's, under `title`
// and with `price` for the prices that were 10.40.
std::string variantPage(const std::string& title, const std::string& price = "10.40") {
    // The title goes in first and the price second, so a title that contained 10.40 would be
    // changed too. Encoding comes last, because the replacements work on the text before it is
    // turned into GBK.
    return test::toGbk(replaceAll(
        replaceAll(test::detailFixture("taobao_sku.html"), "纯棉圆领卫衣", title), "10.40", price));
}

// Fixture for a harvest followed by watches. harvest() fills the catalogue with copies, a test
// then serves changed pages at the same addresses with serveBody(), and watch() compares the two.
// jsonSummary() turns the answer into lines that can be compared as text.
class WatchCommandTest : public test::ListHarvestTest {
protected:
    // Harvested pages carry the default price of 10.40, the starting point for the price changes
    // in the tests below.
    std::string offerPage(const std::string& title) const override { return variantPage(title); }

    // Called after harvest(), it changes what the next watch finds at the offer's address; a
    // status of 404 stands for an offer that has been taken down.
    void serveBody(const std::string& id, std::string body, int status = 200) {
        test::FakeResponse response;
        response.status = status;
        response.body = std::move(body);
        m_market.serve("/offer/" + id + ".html", response);
    }

    void harvest(const std::vector<std::string>& ids, std::vector<std::string> extra = {}) {
        writeList(ids);
        for (const std::string& id : ids) {
            serveOffer(id);
        }
        const test::ProcessResult result = run(harvestArguments(std::move(extra)));
        // A failed ASSERT returns from this helper alone; the calling test goes on, so its later
        // checks may fail as well.
        ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    }

    test::ProcessResult watch(std::vector<std::string> extra = {}) {
        // Inserted at the front, so that the command comes before its options: {"--json"} becomes
        // watch, --options, the folder, --json.
        extra.insert(extra.begin(), {"watch", "--options", optionsDir().string()});
        return run(extra);
    }

    // "offerId kind" of every change of a --json answer, and the counts, read by Python.
    std::string jsonSummary(const std::string& json) {
        const fs::path file = m_dir / "watch.json";
        std::ofstream(file, std::ios::binary) << json;
        // Sorting by offer and kind makes the text independent of the order in the answer. The
        // package is printed as True or False, since its path lies in a temporary folder that
        // differs from run to run.
        return test::pythonOutput(
            "import json, sys\n"
            "d = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
            "print(\"checked\", d[\"checked\"], \"notChecked\", d[\"notChecked\"])\n"
            "for c in sorted(d[\"changes\"], key=lambda c: (c[\"offerId\"], c[\"kind\"])):\n"
            "    print(c[\"offerId\"], c[\"kind\"], c[\"before\"], c[\"after\"], "
            "bool(c[\"package\"]))\n",
            file, json);
    }

    fs::path catalogue() const { return optionsDir() / "catalogue.sqlite"; }
};

TEST_F(WatchCommandTest, NamesExactlyWhatChangedAndNothingTheSecondTime) {
    harvest({"401", "402", "403"});
    // One change of each kind: 401 goes from 10.40 to 11.70, 402 answers 404, and 403 keeps its
    // price under a new title.
    serveBody("401", variantPage("宝贝401", "11.70"));
    serveBody("402", "", 404);
    serveBody("403", variantPage("宝贝403 新款"));

    const test::ProcessResult first = watch({"--json"});

    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(jsonSummary(first.out),
              "checked 3 notChecked 0\n"
              "401 price 10.40 11.70 True\n"
              "402 gone 宝贝402  True\n"
              "403 title 宝贝403 宝贝403 新款 True\n");

    // The pages are the same as for the first watch, so a change is measured from the last look
    // and not from the copy. The offer that is gone still counts among the 3 checked.
    const test::ProcessResult second = watch({"--json"});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(jsonSummary(second.out), "checked 3 notChecked 0\n");

    // Every look kept: three copies and two checks of each, read back by another program.
    EXPECT_EQ(test::pythonOutput("import sqlite3, sys\n"
                                 "db = sqlite3.connect(sys.argv[1])\n"
                                 "print(db.execute(\"pragma integrity_check\").fetchone()[0])\n"
                                 "for row in db.execute(\"select origin, count(*) from snapshots "
                                 "group by origin order by origin\"):\n"
                                 "    print(*row)\n",
                                 catalogue()),
              "ok\ncheck 6\ncopy 3\n");
}

TEST_F(WatchCommandTest, TheTableShowsTheBiggestRiseFirstInChinese) {
    harvest({"411", "412"});
    // From 10.40 to 10.90 is a rise of about 4.8%, and to 15.60 exactly 50% (5.20 / 10.40). The
    // larger one belongs to the higher id, so an order by id would fail.
    serveBody("411", variantPage("宝贝411", "10.90"));
    serveBody("412", variantPage("宝贝412", "15.60"));

    const test::ProcessResult result = watch();

    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string head;
    std::string top;
    std::getline(lines, head);
    std::getline(lines, top);
    // rfind with position 0 can match only at the start of the line, so this asks whether the line
    // begins with the text.
    EXPECT_EQ(head.rfind("宝贝ID", 0), 0U) << result.out;
    EXPECT_NE(head.find("原来"), std::string::npos);
    EXPECT_EQ(top.rfind("412", 0), 0U) << result.out;
    EXPECT_NE(top.find("+50.0%"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("检查了 2 个宝贝，变化 2 处；未检查 0 个。"), std::string::npos)
        << result.out;
}

TEST_F(WatchCommandTest, ASecurityCheckIsNotGoneButNotChecked) {
    harvest({"421"});
    // The check page comes with status 200, like a real offer, so only its content can tell the
    // two apart.
    serveBody("421", test::readFixture("detail/security_check.html"));

    const test::ProcessResult result = watch({"--json", "--check-wait", "0"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // No change is listed: a page that hides the offer says nothing about whether it still exists,
    // and the watch still exits with 0.
    EXPECT_EQ(jsonSummary(result.out), "checked 0 notChecked 1\n");
}

TEST_F(WatchCommandTest, SelectionForgetAndTheExitCodes) {
    // Must come before the harvest, which creates the catalogue. The next line makes sure that
    // asking did not create one.
    EXPECT_EQ(watch().exitCode, 3) << "no catalogue yet";
    EXPECT_FALSE(fs::exists(catalogue())) << "and none is made";
    harvest({"431", "432"});

    EXPECT_EQ(jsonSummary(watch({"--json", "--offers", "432"}).out), "checked 1 notChecked 0\n");
    EXPECT_EQ(watch({"--json", "--offers", "999"}).exitCode, 3) << "not catalogued";
    // The copies were made moments ago, so none is 30 days old; a selection that matches nothing
    // gives 3, as for an unknown offer or another package.
    EXPECT_EQ(watch({"--json", "--older-than", "30"}).exitCode, 3) << "all looked at today";
    EXPECT_EQ(watch({"--json", "--package", (m_dir / "other.csv").string()}).exitCode, 3);
    EXPECT_EQ(jsonSummary(watch({"--json", "--package", m_package.string()}).out),
              "checked 2 notChecked 0\n");
    // A negative age, and --forget together with --json, are errors in the command line itself and
    // give 2 instead of 3.
    EXPECT_EQ(watch({"--older-than", "-1"}).exitCode, 2);
    EXPECT_EQ(watch({"--forget", "431", "--json"}).exitCode, 2);

    // 999 was never catalogued. It does not make the command fail, and the count names only the
    // one offer really deleted, which leaves 432 for the last watch.
    const test::ProcessResult forgot = watch({"--forget", "431", "999"});
    ASSERT_EQ(forgot.exitCode, 0) << forgot.err;
    EXPECT_NE(forgot.out.find("已从货源目录删除 1 个宝贝。"), std::string::npos);
    EXPECT_EQ(jsonSummary(watch({"--json"}).out), "checked 1 notChecked 0\n");
}

// The fixture's variants: every check snapshot holds all of them or is absent.
constexpr const char* kWholeSnapshots =
    "import sqlite3, sys\n"
    "db = sqlite3.connect(sys.argv[1])\n"
    "print(db.execute(\"pragma integrity_check\").fetchone()[0])\n"
    "print(*db.execute(\"select origin, count(*) from snapshots group by origin "
    "order by origin\").fetchall())\n"
    "print(\"partial\", db.execute(\"select count(*) from snapshots s where (select count(*) "
    "from variants v where v.snapshot_id = s.id) != 3\").fetchone()[0])\n";

// Consecutive ids as text: numbered(500, 20) gives "500" to "519".
std::vector<std::string> numbered(int first, int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
        ids.push_back(std::to_string(first + i));
    }
    return ids;
}

TEST_F(WatchCommandTest, AWatchKilledHalfWayLeavesOnlyWholeSnapshots) {
    const auto ids = numbered(500, 20);
    harvest(ids);
    // The first ten pages asked for answer, the rest hang until the process is gone: by the
    // order of the requests, not of the ids, since the check takes the newest copies first.
    auto gate = std::make_shared<test::Gate>();
    // Shared and atomic, because the count is common to the handlers of 20 addresses and the
    // server may run them on different threads.
    auto asked = std::make_shared<std::atomic<int>>(0);
    for (const std::string& id : ids) {
        m_market.serve("/offer/" + id + ".html",
                       [gate, asked, page = offerPage("宝贝" + id)](const test::RecordedRequest&) {
                           // The count goes up before the comparison, so requests 1 to 10 answer
                           // at once and the 11th is the first to wait.
                           if (++*asked > 10) {
                               gate->wait();
                           }
                           test::FakeResponse response;
                           response.body = page;
                           return response;
                       });
    }

    // Started in the background, since run() would wait for a process that cannot finish while the
    // gate is closed.
    test::ChildProcess watching = spawn({"watch", "--options", optionsDir().string()});
    // The progress line on standard error shows that ten offers are done, which makes the moment
    // of the kill predictable.
    ASSERT_TRUE(test::eventually([&] { return countOf(watching.err(), "已检查 10/20") == 1; }));
    watching.kill();
    finish(watching);
    // Opened only after the process is gone; earlier, the waiting pages would be answered and more
    // than ten checks could be stored. It has to open all the same, because the count stays above
    // ten and every page of the next watch passes through the gate.
    gate->open();

    // 20 copies from the harvest and the 10 finished checks. A snapshot without its 3 variants
    // would be counted as partial, so 0 means that the kill left none half written.
    EXPECT_EQ(test::pythonOutput(kWholeSnapshots, catalogue()),
              "ok\n('check', 10) ('copy', 20)\npartial 0\n");
    // And the next check goes on from there.
    const test::ProcessResult again = watch({"--json"});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(jsonSummary(again.out), "checked 20 notChecked 0\n");
}

TEST_F(WatchCommandTest, AHarvestAndAWatchWriteTheCatalogueAtOnce) {
    const auto first = numbered(600, 30);
    // Finished before the two processes start, so that the offers to be watched are already in the
    // catalogue.
    harvest(first);
    const auto second = numbered(700, 30);
    writeList(second);
    for (const std::string& id : second) {
        serveOffer(id);
    }
    // The delay stretches both runs, to make their writes to the catalogue overlap.
    m_market.setLatency(std::chrono::milliseconds(5));

    // --overwrite is needed because the first harvest has already written its package. This one
    // runs in the background while the watch below runs to its end.
    test::ChildProcess harvesting = spawn(harvestArguments({"--overwrite"}));
    const test::ProcessResult watching =
        watch({"--offers", first[0], first[1], first[2], first[3], first[4], first[5], first[6],
               first[7], first[8], first[9]});
    const test::ProcessResult harvested = finish(harvesting);

    EXPECT_EQ(watching.exitCode, 0);
    EXPECT_EQ(harvested.exitCode, 0);
    // 30 + 30 copies and 10 checks: neither writer lost a row to the other, and no snapshot lacks
    // variants.
    EXPECT_EQ(test::pythonOutput(kWholeSnapshots, catalogue()),
              "ok\n('check', 10) ('copy', 60)\npartial 0\n");
}

TEST_F(WatchCommandTest, SkipCopiedLeavesTheCopiedOffersOutAndCountsThem) {
    harvest({"441"});
    writeList({"441", "442"});
    serveOffer("442");

    const test::ProcessResult result = run(harvestArguments({"--skip-copied", "--overwrite"}));

    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_EQ(countOf(result.out, "441 已复制过："), 1U) << result.out;
    EXPECT_NE(result.out.find("跳过已复制过的： 1"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("下载总数： 1"), std::string::npos) << result.out;
    // The request log covers both runs, so a single request shows that the second run skipped 441
    // without fetching its page.
    EXPECT_EQ(m_market.requestsTo("/offer/441.html").size(), 1U) << "only the first harvest's";
    // The offer just harvested has left the list, while the skipped one stays on it.
    EXPECT_EQ(listIds(), std::vector<std::string>{"441"});
}

}  // namespace
}  // namespace quobix
