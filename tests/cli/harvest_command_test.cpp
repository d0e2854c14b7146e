// quobix-cli harvest as a real process against the fake marketplace.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_test.h"
#include "session/run_journal.h"
#include "support/fake_marketplace.h"
#include "support/files.h"
#include "support/offer_pages.h"
#include "support/price_rule_cases.h"
#include "support/small_disk.h"
#include "support/waiting.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// Ids from 300001 up. They all have six digits, so sorting them as text gives the same order as
// counting, which the tests that compare with sorted rows need.
std::vector<std::string> offerIds(std::size_t count) {
    std::vector<std::string> ids;
    for (std::size_t i = 1; i <= count; ++i) {
        ids.push_back(std::to_string(300000 + i));
    }
    return ids;
}

using test::countOf;

class HarvestCommandTest : public test::ListHarvestTest {
protected:
    // The package's data rows as Python's csv module reads them, one line per row:
    // field count, title and num_id, TAB-separated, sorted.
    std::vector<std::string> pythonRows() const {
        // Sorted, so that a comparison does not depend on the order of the rows in the package.
        // Tests about that order use pythonFields, which keeps it.
        std::vector<std::string> rows = pythonFields("len(row), row[0], row[36]");
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The `fields` (a Python expression list over `row`) of each data row as Python's csv
    // module reads the package, TAB-separated, one line per row in the file's order.
    std::vector<std::string> pythonFields(const std::string& fields) const {
        // The script uses double quotes throughout because pythonOutput wraps it in single ones;
        // `fields` is pasted in as code and must follow suit. The first three rows are not data
        // and are skipped. Decoding is strict, so a byte sequence that is not GBK makes Python
        // fail, and with it the test.
        const std::string script =
            "import csv, sys\n"
            "rows = list(csv.reader(open(sys.argv[1], encoding=\"gbk\", newline=\"\")))\n"
            "for row in rows[3:]:\n"
            "    print(" +
            fields + ", sep=\"\\t\")\n";
        std::vector<std::string> rows;
        std::istringstream lines(test::pythonOutput(script, m_package));
        for (std::string line; std::getline(lines, line);) {
            rows.push_back(line);
        }
        return rows;
    }

    // Serves the priced SKU fixture as `id`'s page, held back until `gate` opens when given.
    void serveSkuOffer(const std::string& id, std::shared_ptr<test::Gate> gate = nullptr) {
        // The handler outlives this call, so it holds the body and the gate by value; the shared
        // pointer keeps the gate alive for the test and the handler alike. A closed gate holds
        // back the answer only: the request is already counted while the handler waits, which lets
        // tests tell that a worker has reached the offer.
        m_market.serve("/offer/" + id + ".html",
                       [gate, body = test::readFixture("detail/taobao_sku.html")](
                           const test::RecordedRequest&) {
                           if (gate) {
                               gate->wait();
                           }
                           test::FakeResponse response;
                           response.body = body;
                           return response;
                       });
    }

    // A journal that is not there yet, or cannot be read, counts as zero entries, so a test can
    // poll this from the moment it starts a run.
    std::size_t journalled() const {
        const auto read = readRunJournal(runJournalPath(m_package));
        return read ? read->entries.size() : 0U;
    }
};

// "减 11" is a valid rule, larger than the cheaper offer's price: that offer fails with the
// reason, as a run with a failed item does, and the other is written.
TEST_F(HarvestCommandTest, APriceRuleThatLeavesAnItemNoPriceFailsThatItem) {
    serveSkuOffer("100001");  // variant prices from 10.40
    test::FakeResponse dearer;
    // Each quoted value that begins with 1 now begins with 3, so a variant at 10.40 becomes one at
    // 30.40 and one at 12.00 becomes 32.00.
    dearer.body = replaceAll(test::readFixture("detail/taobao_sku.html"), "\"1", "\"3");
    m_market.serve("/offer/100002.html", dearer);  // from 30.40
    writeList({"100001", "100002"});

    const test::ProcessResult result = run(harvestArguments({"--kind", "5", "--price", "减 11"}));

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The row's price is 32.00 - 11 = 21. The other offer's cheapest variant would come to 10.40 -
    // 11 = -0.6, which is no price, so that offer has no row.
    EXPECT_EQ(pythonFields("row[36], row[7]"), std::vector<std::string>{"100002\t21"});
    // The refused item goes back to the list like one whose page failed, so it can be run again
    // under another rule.
    EXPECT_EQ(listIds(), std::vector<std::string>{"100001"});
    EXPECT_NE(result.out.find("调整后的价格不是正数：10.40 元 → -0.6 元（减 11）"),
              std::string::npos)
        << result.out;
}

TEST_F(HarvestCommandTest, WritesAPackageACsvReaderReadsAndPutsTheFailuresBack) {
    serveOffer("100001");
    serveOffer("100002");  // 100003 is not served: it fails
    writeList({"100001", "100002", "100003"});

    const test::ProcessResult result = run(harvestArguments({"--kind", "5"}));

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // A row has its 49 fields even when most of them are empty, as they are for these pages with a
    // title and a colour alone.
    EXPECT_EQ(pythonRows(),
              (std::vector<std::string>{"49\t宝贝100001\t100001", "49\t宝贝100002\t100002"}));
    // The list keeps what failed. The two incomplete items count as successes and leave it.
    EXPECT_EQ(listIds(), std::vector<std::string>{"100003"});
    // The line is written for the failed item too: it marks an item as dealt with, not as
    // successful, so three items give three lines.
    EXPECT_EQ(countOf(result.out, "个宝贝 下载完成！\n"), 3U) << result.out;
    EXPECT_NE(result.out.find("下载总数： 3\n成功下载： 2\n下载失败： 1\n"), std::string::npos)
        << result.out;
    EXPECT_NE(
        result.out.find("失败的宝贝：\n  100003  详情页回答错误（HTTP 404）\n不完整的宝贝：\n"),
        std::string::npos)
        << result.out;
    // The served pages have a title and a colour alone: both rows go in incomplete.
    for (const char* id : {"100001", "100002"}) {
        EXPECT_NE(result.out.find("\n  " + std::string(id) + "  缺少：价格、主图、库存、类目\n"),
                  std::string::npos)
            << result.out;
    }
    // A carriage return would mean that the output was drawn for a terminal although it goes to a
    // file.
    EXPECT_EQ(result.out.find('\r'), std::string::npos);
}

TEST_F(HarvestCommandTest, OnAPipeTheProgressIsALinePerTenthOfTheRun) {
    std::vector<std::string> ids;
    for (int n = 0; n < 20; ++n) {
        ids.push_back(std::to_string(100001 + n));
        if (n != 4) {
            serveOffer(ids.back());  // the fifth fails
        }
    }
    writeList(ids);

    const test::ProcessResult result = run(harvestArguments({"--kind", "5"}));

    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> lines;
    std::istringstream err(result.err);
    for (std::string line; std::getline(err, line);) {
        if (line.starts_with("进度：")) {
            lines.push_back(line);
        }
    }
    // Twenty items make ten lines, one for each two items dealt with, whatever order the items
    // finish in.
    ASSERT_EQ(lines.size(), 10U) << result.err;
    for (std::size_t tenth = 1; tenth <= 10; ++tenth) {
        // The third line, for example, says 6/20. The failed item counts as done here, or the last
        // line could not reach 20/20.
        EXPECT_TRUE(
            lines[tenth - 1].starts_with("进度：已完成 " + std::to_string(tenth * 2) + "/20，"))
            << lines[tenth - 1];
    }
    EXPECT_EQ(lines.back(), "进度：已完成 20/20，失败 1，剩余 0");
    EXPECT_EQ(result.err.find('\r'), std::string::npos) << "nothing drawn in place on a pipe";
    EXPECT_EQ(result.out.find("进度："), std::string::npos) << "the Run log stays as it was";
}

TEST_F(HarvestCommandTest, NothingHarvestedLeavesTheExistingPackageAndExitsSix) {
    const std::string earlier = "an earlier package\r\n";
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "Ctrl-C before any success" : "every item failing");
        const std::vector<std::string> ids{"100001", "100002"};
        for (const std::string& id : ids) {
            if (interrupted) {
                // A stalled page is asked for but never finishes, so the item is neither a success
                // nor a failure when the interrupt comes.
                test::FakeResponse stalled;
                stalled.body = offerPage("宝贝" + id);
                stalled.stall = true;
                m_market.serve("/offer/" + id + ".html", stalled);
            }  // else not served: a 404
        }
        // Drops the requests of the round before; otherwise the wait below could be over before
        // the new process has asked for anything.
        m_market.clearRequests();
        writeList(ids);
        std::ofstream(m_package, std::ios::binary) << earlier;

        // With --overwrite the file already there is no reason to refuse. That it still survives
        // shows that the replacement waits for a row to put in.
        test::ChildProcess harvesting = spawn(harvestArguments({"--kind", "5", "--overwrite"}));
        if (interrupted) {
            // The interrupt is sent once both offers have been asked for, so it meets a run under
            // way and not a process still starting.
            test::eventually([&] { return m_market.requests().size() >= ids.size(); });
            harvesting.interrupt();
        }
        const test::ProcessResult result = finish(harvesting);

        EXPECT_EQ(result.exitCode, 6) << result.err;
        EXPECT_EQ(test::fileBytes(m_package), earlier);
        // Failed items and items cut short stay in the list alike, in their old order.
        EXPECT_EQ(listIds(), ids);
        EXPECT_NE(result.err.find("没有写数据包：没有一个宝贝成功"), std::string::npos)
            << result.err;
        EXPECT_NE(result.out.find("没有下载成功的宝贝，不写文件。"), std::string::npos)
            << result.out;
    }
}

TEST_F(HarvestCommandTest, LinksFlagOverridesTheSettingsFile) {
    test::FakeResponse description;
    // The description arrives as a script on an address of its own, which the offer page names in
    // data-tfs-url. Its closing tag is written with an escaped slash, as script text has it.
    description.body =
        test::toGbk(R"(var offer_details={"content":"<a href=\"http://shop/x\">买<\/a>"};)");
    m_market.serve("/desc/1.js", description);
    test::FakeResponse page;
    page.body = test::toGbk(
        "<html><head><meta name=\"description\" content=\"。这是宝贝100001"
        "的详细页面。颜色:红色，。我们还为\" /></head><div data-tfs-url=\"" +
        m_market.origin() + "/desc/1.js\"></div></html>");
    m_market.serve("/offer/100001.html", page);
    writeList({"100001"});
    // Opened for appending: SetUp has written the hosts into this file, and without them the
    // command would not turn to the fake.
    std::ofstream(optionsDir() / "options.ini", std::ios::app) << "[DL_PIC]\r\nqcl=1\r\n";

    const test::ProcessResult result =
        run(harvestArguments({"--kind", "5", "--links", "replace=http://mine/$1"}));

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The quotes are doubled because the description is one quoted CSV field. The $1 must come out
    // as typed: the replacement is plain text, not a pattern with groups.
    EXPECT_NE(test::fileBytes(m_package).find(R"(,"<a href=""http://mine/$1"">)"),
              std::string::npos);
}

TEST_F(HarvestCommandTest, PicturesGoToTheFolderBesideThePackage) {
    test::PicturedOffer offer;
    offer.title = "宝贝100001";
    offer.descriptionAddress = m_market.origin() + "/desc/1.js";
    // One main picture and one in the description, both served with the same bytes, so each file
    // stored can be compared with the same body.
    offer.mainPictures = {m_market.origin() + "/pic/main.jpg"};
    test::FakeResponse picture;
    picture.body = test::fakeJpeg("main", 3000);
    m_market.serve("/pic/main.jpg", picture);
    m_market.serve("/pic/d.jpg", picture);
    test::FakeResponse page;
    page.body = test::picturedOfferPage(offer);
    m_market.serve("/offer/100001.html", page);
    test::FakeResponse description;
    description.body =
        test::offerDetailsScript("<img src=\"" + m_market.origin() + "/pic/d.jpg\">");
    m_market.serve("/desc/1.js", description);
    writeList({"100001"});

    const test::ProcessResult result =
        run(harvestArguments({"--kind", "5", "--description-pictures"}));

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The folder takes the package's name without its extension: out.csv gives out.
    const fs::path folder = m_dir / "out";
    std::vector<std::string> stored;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            stored.push_back(entry.path().extension().string());
            EXPECT_EQ(test::fileBytes(entry.path()), picture.body) << entry.path();
        }
    }
    std::sort(stored.begin(), stored.end());
    // The main picture is stored as .tbi, the one from the description as .jpg. Sorting makes the
    // check independent of the order in which the folder is walked.
    EXPECT_EQ(stored, (std::vector<std::string>{".jpg", ".tbi"}));
    // The description must point to the stored copy by a file address, or the picture would be
    // saved and never used.
    EXPECT_NE(test::fileBytes(m_package).find("file:///"), std::string::npos);
}

TEST_F(HarvestCommandTest, AlibabaKindMapsEveryItemsFeatures) {
    for (const std::string id : {"100001", "100002"}) {
        test::FakeResponse page;
        page.body = test::readFixture("detail/alibaba_sku.html");
        m_market.serve("/offer/" + id + ".html", page);
    }
    test::FakeResponse form;
    // The form's answer carries its data with the quotes written as entities. It gives the feature
    // 颜色 the number 3216, which is the key looked for in the package.
    form.body = test::toGbk(
        "{&quot;childrenFids&quot;:[],&quot;fid&quot;:3216,&quot;name&quot;:&quot;颜色&quot;}");
    m_market.serve("/offer/post/fill_product_info.htm", form);
    writeList({"100001", "100002"});

    const test::ProcessResult result = run(harvestArguments({"--kind", "4"}));

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The form is asked for once for each of the two items.
    EXPECT_EQ(m_market.requestsTo("/offer/post/fill_product_info.htm").size(), 2U);
    // This kind of package is UTF-16LE with a two-byte mark at the front; the mark is cut off
    // before the conversion.
    const std::string text = utf16leToUtf8(test::fileBytes(m_package).substr(2));
    // Found twice, once per item: the mapping must not stop after the first. The doubled quotes
    // are those of a value inside a quoted field.
    EXPECT_EQ(countOf(text, R"("{""3216"":""红色|蓝色"",""4341"")"), 2U) << text;
}

TEST_F(HarvestCommandTest, RefusesWhatItCannotRun) {
    struct Case {
        std::string name;
        std::string listText;  // UTF-8; nothing written when empty
        std::vector<std::string> extra;
        int exitCode;
        std::string message;
    };
    // A list that cannot be read or parsed ends with 3, a wrong option with 2. The malformed list
    // has its bad row second, and the message must name that line.
    const std::vector<Case> cases{
        {"missing list", "", {}, 3, "无法读取列表文件"},
        {"malformed list", "宝贝1||100001||1||a\r\nnot a row\r\n", {}, 3, "第 2 行"},
        {"price without number",
         "宝贝1||100001||1||a\r\n",
         {"--price", "乘"},
         2,
         "选择调整价格后，加减乘除后的空格不能为空！"},
        {"price without operator", "宝贝1||100001||1||a\r\n", {"--price", "1.2"}, 2, "--price"},
        {"division by zero",
         "宝贝1||100001||1||a\r\n",
         {"--price", "除 0"},
         2,
         "选择调整价格后，除数不能为0！"},
        {"unknown links mode", "宝贝1||100001||1||a\r\n", {"--links", "drop"}, 2, "--links"},
        {"replace without address",
         "宝贝1||100001||1||a\r\n",
         {"--links", "replace="},
         2,
         "--links"},
    };
    for (const Case& c : cases) {
        // The list of the case before must not stand in for the one that is meant to be missing.
        fs::remove(m_list);
        if (!c.listText.empty()) {
            std::ofstream(m_list, std::ios::binary) << test::toGbk(c.listText);
        }
        const test::ProcessResult result = run(harvestArguments(c.extra));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << "\n" << result.err;
        EXPECT_FALSE(fs::exists(m_package)) << c.name;
        // The requests are not cleared between the cases, so one sent by an earlier case would
        // show here as well.
        EXPECT_TRUE(m_market.requests().empty()) << c.name;
    }
}

// --price reads a rule as the desktop wizard reads its number box: a refused one stops the
// command with the reason before any request, a taken one prices every row.
TEST_F(HarvestCommandTest, PriceRulesAreTakenOrRefusedAsTheWizardTakesThem) {
    serveSkuOffer("100001");  // every variant at 12.00
    for (const test::PriceRuleCase& c : test::priceRuleCases()) {
        const std::string line = test::priceRuleLine(c);
        SCOPED_TRACE(line);
        // A package left by an accepted rule would make the next command refuse for that reason,
        // and not for its price rule.
        fs::remove(m_package);
        // An accepted rule harvests the item and takes it off the list, so the list is written
        // anew for each rule.
        writeList({"100001"});
        m_market.clearRequests();
        const test::ProcessResult result = run(harvestArguments({"--price", line}));
        if (!c.refusal.empty()) {
            EXPECT_EQ(result.exitCode, 2) << result.err;
            EXPECT_NE(result.err.find("--price：" + c.refusal + "\n"), std::string::npos)
                << result.err;
            EXPECT_TRUE(m_market.requests().empty());
            EXPECT_FALSE(fs::exists(m_package));
            continue;
        }
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The expected price is what the rule makes of 12.00, the price this offer's variants
        // carry.
        EXPECT_EQ(pythonFields("row[7]"), std::vector<std::string>{c.priceOf1200});
    }
}

TEST_F(HarvestCommandTest, TheRowsLeftGoBackByteForByteAndStayUsable) {
    // The five rows differ in ways a rewrite through decoded text would smooth over: a byte pair
    // that is not GBK with spaces in front, an empty address, a four-byte GB18030 character in a
    // row without an id that ends in a bare line feed, and a last row with no line end.
    const std::string taken1 = "\xB1\xA6\xB1\xB4||100001||9.5||https://a/1\r\n";
    const std::string badGbk = "  bad \x81\x20 pair||100002||||https://a/2\r\n";
    const std::string noAddress = "no address||100003||1||\r\n";
    const std::string noId = "\x95\x32\x82\x36 no id||||2||https://a/4\n";
    const std::string taken2 = "four \x95\x32\x82\x36||100004||3||https://a/5";
    std::ofstream(m_list, std::ios::binary) << taken1 << badGbk << noAddress << noId << taken2;
    serveOffer("100001");
    serveOffer("100004");

    const test::ProcessResult first = run(harvestArguments());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Two rows were harvested and are gone. The other three must be the original bytes with their
    // own line ends, so the row ending in a bare line feed does not gain a carriage return.
    EXPECT_EQ(test::fileBytes(m_list), badGbk + noAddress + noId);

    serveOffer("100003");  // the empty-address row is a row like any other
    // The package of the first run is still there, hence --overwrite. The list now holds three
    // rows, of which 100003 alone can succeed.
    const test::ProcessResult second = run(harvestArguments({"--overwrite"}));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(pythonRows(), std::vector<std::string>{"49\t宝贝100003\t100003"});
    EXPECT_EQ(test::fileBytes(m_list), badGbk + noId);
}

TEST_F(HarvestCommandTest, ListsTooLargeForARunAreRefusedBeforeTheyAreRead) {
    std::string rows;
    // 1001 rows, one more than a run takes. They are well formed, so their number is the only
    // thing to refuse.
    for (int i = 0; i < 1001; ++i) {
        rows += "n||" + std::to_string(100000 + i) + "||||\r\n";
    }
    std::ofstream(m_list, std::ios::binary) << rows;
    const test::ProcessResult tooMany = run(harvestArguments());
    EXPECT_EQ(tooMany.exitCode, 5) << tooMany.err;
    EXPECT_NE(tooMany.err.find("超过 1000 行"), std::string::npos) << tooMany.err;
    EXPECT_EQ(test::fileBytes(m_list), rows);

    // The same 1001 rows still stand at the front, yet the message is now about the size and the
    // exit code is 3 instead of 5: the size is checked before the rows are counted.
    fs::resize_file(m_list, 100u << 20);  // sparse: a hundred megabytes
    const test::ProcessResult huge = run(harvestArguments());
    EXPECT_EQ(huge.exitCode, 3) << huge.err;
    EXPECT_NE(huge.err.find("大于 16 MiB"), std::string::npos) << huge.err;
    EXPECT_TRUE(m_market.requests().empty());
    EXPECT_FALSE(fs::exists(m_package));
}

TEST_F(HarvestCommandTest, InterruptPackagesTheItemsDoneSoFar) {
    std::vector<std::string> ids{"100001", "100002", "100003", "100004", "100005"};
    serveOffer("100001");
    serveOffer("100002");
    // The first two offers answer, the last three stall, so the interrupt finds finished and
    // unfinished items side by side.
    for (std::size_t i = 2; i < ids.size(); ++i) {
        test::FakeResponse stalled;
        stalled.body = offerPage("宝贝" + ids[i]);
        stalled.stall = true;
        m_market.serve("/offer/" + ids[i] + ".html", stalled);
    }
    writeList(ids);

    test::ChildProcess harvesting = spawn(harvestArguments());
    // Waits until two items are done and all five have been asked for. An interrupt before that
    // could cut off one of the two, or come before the others have started.
    test::eventually([&] {
        return countOf(harvesting.out(), "个宝贝 下载完成！") >= 2 &&
               m_market.requests().size() >= ids.size();
    });
    harvesting.interrupt();
    const test::ProcessResult result = finish(harvesting);

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(pythonRows(),
              (std::vector<std::string>{"49\t宝贝100001\t100001", "49\t宝贝100002\t100002"}));
    EXPECT_EQ(listIds(), (std::vector<std::string>{"100003", "100004", "100005"}));
    EXPECT_EQ(result.out.find("正在写文件"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("文件写成功！"), std::string::npos) << result.out;
    // The summary says the run stopped; the three items it cut short are not failures.
    EXPECT_NE(result.out.find("复制已经停止：\n下载总数： 5\n成功下载： 2\n下载失败： 0\n"
                              "未处理： 3（留在列表中）\n"),
              std::string::npos)
        << result.out;

    // The same command again would replace the package with the rest; --append adds it.
    for (std::size_t i = 2; i < ids.size(); ++i) {
        serveOffer(ids[i]);
    }
    // The list now holds the three rows left over. The package from the interrupted run is in the
    // way, so the command stops and names both options that would settle it.
    const test::ProcessResult again = run(harvestArguments());
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.err.find("--append"), std::string::npos) << again.err;
    EXPECT_NE(again.err.find("--overwrite"), std::string::npos) << again.err;
    const test::ProcessResult rest = run(harvestArguments({"--append"}));
    ASSERT_EQ(rest.exitCode, 0) << rest.err;
    std::vector<std::string> all;
    for (const std::string& id : ids) {
        all.push_back("49\t宝贝" + id + "\t" + id);
    }
    // The ids ascend and pythonRows sorts, so the two earlier rows and the three appended ones
    // line up with the list's order.
    EXPECT_EQ(pythonRows(), all);
    EXPECT_TRUE(listIds().empty());
}

// Ctrl-C as each system delivers it (a signal; an event of the console) ends the run alike:
// the same exit code, summary and files, read without any outside program so that this runs
// wherever the command does.
TEST_F(HarvestCommandTest, CtrlCEndsTheRunAlikeOnEverySystem) {
    const std::vector<std::string> ids{"100001", "100002", "100003", "100004", "100005"};
    const struct {
        const char* name;
        std::size_t done;  // the first items answer; the rest stall until the end
        int exitCode;
        const char* summary;
        const char* err;
    } cases[] = {
        {"two items done", 2, 0,
         "复制已经停止：\n下载总数： 5\n成功下载： 2\n下载失败： 0\n未处理： 3（留在列表中）\n",
         ""},
        {"nothing done yet", 0, 6, "没有下载成功的宝贝，不写文件。",
         "没有写数据包：没有一个宝贝成功"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_package);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            test::FakeResponse response;
            response.body = offerPage("宝贝" + ids[i]);
            response.stall = i >= c.done;
            m_market.serve("/offer/" + ids[i] + ".html", response);
        }
        writeList(ids);
        // The wait below counts requests, so those of the case before have to go first.
        m_market.clearRequests();

        test::ChildProcess harvesting = spawn(harvestArguments({"--kind", "5"}));
        // The count of finished items must be exactly the case's number, and all five requests
        // must be in. For the case with nothing done the requests are the only sign that the run
        // is under way.
        ASSERT_TRUE(test::eventually([&] {
            return countOf(harvesting.out(), "个宝贝 下载完成！") == c.done &&
                   m_market.requests().size() >= ids.size();
        }));
        harvesting.interrupt();
        const test::ProcessResult result = finish(harvesting);

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.out.find(c.summary), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        // The names are looked for as GBK bytes in the raw file, so this check needs no Python.
        const std::string package = test::fileBytes(m_package);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(countOf(package, test::toGbk("宝贝" + ids[i])), i < c.done ? 1U : 0U)
                << ids[i];
        }
        // The items left are the tail of the list: with two done, the ids from index 2 on. The
        // cast gives the iterator the signed offset it expects.
        EXPECT_EQ(listIds(), std::vector<std::string>(
                                 ids.begin() + static_cast<std::ptrdiff_t>(c.done), ids.end()));
        // Nothing is left for --resume: what was done is in the package, the rest in the list.
        EXPECT_FALSE(fs::exists(runJournalPath(m_package)));
    }
}

TEST_F(HarvestCommandTest, APackageAlreadyAtOutIsReplacedOrAppendedToOnlyWhenAsked) {
    serveOffer("100001");
    serveOffer("100002");
    writeList({"100001"});
    ASSERT_EQ(run(harvestArguments({"--kind", "5"})).exitCode, 0);
    // Kept as bytes, so that every case can start from the same package, whatever the case before
    // did to it.
    const std::string first = test::fileBytes(m_package);

    struct Case {
        std::vector<std::string> extra;
        int exitCode;
        const char* saying;             // on standard error
        std::vector<std::string> rows;  // the package's afterwards
    };
    // The first four are refused and leave the one old row. The fourth asks to append rows of kind
    // 4 to a package made as kind 5, a different format. Appending gives the old row and the new
    // one, overwriting the new one alone.
    const std::vector<Case> cases{
        {{}, 2, "已经存在", {"49\t宝贝100001\t100001"}},
        // No journal says the file is the run's own: a resume asks like a fresh run.
        {{"--resume"}, 2, "已经存在", {"49\t宝贝100001\t100001"}},
        {{"--append", "--overwrite"}, 2, "不能与", {"49\t宝贝100001\t100001"}},
        {{"--append", "--kind", "4"}, 2, "不是商机助理数据包", {"49\t宝贝100001\t100001"}},
        {{"--append"}, 0, "", {"49\t宝贝100001\t100001", "49\t宝贝100002\t100002"}},
        {{"--overwrite"}, 0, "", {"49\t宝贝100002\t100002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.empty() ? "neither"
                                     : c.extra[0] + " " + std::to_string(c.extra.size()));
        std::ofstream(m_package, std::ios::binary) << first;
        // A successful case takes 100002 off the list, so each case gets the list afresh.
        writeList({"100002"});
        m_market.clearRequests();

        const test::ProcessResult result = run(harvestArguments(c.extra));

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.saying), std::string::npos) << result.err;
        EXPECT_EQ(pythonRows(), c.rows);
        // The offer is asked for exactly when the command goes ahead; a refusal must come before
        // any request.
        EXPECT_EQ(m_market.requestsTo("/offer/100002.html").empty(), c.exitCode != 0);
        // One version line means one heading: appending must add data rows and not the new
        // package's heading as well.
        EXPECT_EQ(countOf(test::fileBytes(m_package), "version 1.00"), 1U);
    }
}

TEST_F(HarvestCommandTest, ListAndPackageInOneFileAreRefusedBeforeAnyRequest) {
    serveOffer("100001");
    writeList({"100001"});
    const std::string listBefore = test::fileBytes(m_list);
    // The folder has to exist, or the path through it and back would not lead to the list.
    fs::create_directories(m_dir / "sub");
    fs::create_symlink(m_list, m_dir / "link.csv");
    fs::create_hard_link(m_list, m_dir / "hard.csv");
    for (const fs::path& out :
         {m_list, m_dir / "link.csv", m_dir / "sub" / ".." / "list.txt", m_dir / "hard.csv"}) {
        SCOPED_TRACE(out.string());
        // With --overwrite the plain refusal of an existing file is out of the way, so the refusal
        // seen here is the one about the list.
        const test::ProcessResult result =
            run({"harvest", "--list", m_list.string(), "--out", out.string(), "--overwrite",
                 "--options", optionsDir().string()});
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find("列表文件"), std::string::npos) << result.err;
        EXPECT_EQ(test::fileBytes(m_list), listBefore);
        EXPECT_TRUE(m_market.requests().empty());
    }
}

TEST_F(HarvestCommandTest, APackageOverAFileTheRunUsesIsRefusedLikeTheList) {
    serveOffer("100001");
    writeList({"100001"});
    const std::string listBefore = test::fileBytes(m_list);
    // The first two are names the command derives from the list for its own use, the others files
    // in the options folder. Most of them do not exist when the command starts, so they have to be
    // recognised by path, not by looking for a file there.
    const struct {
        fs::path out;
        const char* named;
    } cases[] = {
        {m_dir / "list.txt.lock", "的锁文件"},
        {m_dir / "list.txt.part-123-456", "的临时文件"},
        {optionsDir() / "options.ini", "设置文件"},
        {optionsDir() / "cookies.txt", "登录记录"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out.string());
        const test::ProcessResult result =
            run({"harvest", "--list", m_list.string(), "--out", c.out.string(), "--overwrite",
                 "--options", optionsDir().string()});
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_EQ(test::fileBytes(m_list), listBefore);
        EXPECT_TRUE(m_market.requests().empty());
    }
    // The refusal comes before the lock is taken, so no lock file is left either.
    EXPECT_FALSE(fs::exists(m_dir / "list.txt.lock"));
}

TEST_F(HarvestCommandTest, ALockThatCannotBeHadStopsTheRunAndNamesIt) {
    serveOffer("100001");
    writeList({"100001"});
    const fs::path lock = m_dir / "list.txt.lock";
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "link");
        if (folder)
            fs::create_directory(lock);
        else
            fs::create_symlink(m_dir / "elsewhere", lock);
        const test::ProcessResult result = run(harvestArguments());
        // The harvest reports a lock it cannot have with 5; collect uses 4 for the same thing.
        EXPECT_EQ(result.exitCode, 5) << result.err;
        EXPECT_NE(result.err.find(lock.string()), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(folder ? "是一个文件夹" : "是一个链接"), std::string::npos)
            << result.err;
        EXPECT_TRUE(m_market.requests().empty());
        EXPECT_FALSE(fs::exists(m_package));
        // Clears the lock's path for the next round: it removes the link itself, or the empty
        // folder.
        fs::remove(lock);
    }
}

TEST_F(HarvestCommandTest, MissingFoldersAreNeitherCreatedNorRunOn) {
    serveOffer("100001");
    writeList({"100001"});
    // The list's missing folder is named as such, with the code for a list that cannot be read.
    // The options folder in the second run is an option that does not fit, so it ends with 2.
    const test::ProcessResult noList =
        run({"harvest", "--list", (m_dir / "missing" / "list.txt").string(), "--out",
             m_package.string(), "--options", optionsDir().string()});
    EXPECT_EQ(noList.exitCode, 3) << noList.err;
    EXPECT_NE(noList.err.find((m_dir / "missing").string() + " 不存在"), std::string::npos)
        << noList.err;
    EXPECT_FALSE(fs::exists(m_dir / "missing"));

    const test::ProcessResult noOptions =
        run({"harvest", "--list", m_list.string(), "--out", m_package.string(), "--options",
             (m_dir / "no-options").string()});
    EXPECT_EQ(noOptions.exitCode, 2) << noOptions.err;
    EXPECT_NE(noOptions.err.find((m_dir / "no-options").string()), std::string::npos)
        << noOptions.err;
    // Creating the options folder would let the run go on with default settings, against other
    // hosts than the user meant.
    EXPECT_FALSE(fs::exists(m_dir / "no-options"));
    EXPECT_TRUE(m_market.requests().empty());
}

TEST_F(HarvestCommandTest, ListAndPackageBehindLinksAreWrittenThroughThem) {
    serveOffer("100001");  // 100002 fails and stays
    fs::create_directories(m_dir / "real");
    const fs::path realList = m_dir / "real" / "list.txt";
    const fs::path realPackage = m_dir / "real" / "out.csv";
    // writeList and listIds work on m_list, so from here on they write and read the real file,
    // while the command is given the link.
    m_list = realList;
    writeList({"100001", "100002"});
    std::ofstream(realPackage, std::ios::binary) << "an older package\r\n";
    const fs::path listLink = m_dir / "list-link.txt";
    fs::create_symlink(realList, listLink);
    // A relative link is resolved from the folder it lies in, not from the directory the command
    // runs in, so the command has to do the same.
    fs::create_symlink(fs::path("real") / "out.csv", m_package);  // relative

    const test::ProcessResult result =
        run({"harvest", "--list", listLink.string(), "--out", m_package.string(), "--overwrite",
             "--options", optionsDir().string()});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Putting a new file at the given path by renaming would replace the link and leave its target
    // as it was. Both links must still be links, and the two checks below show that the targets
    // changed.
    EXPECT_TRUE(fs::is_symlink(listLink));
    EXPECT_TRUE(fs::is_symlink(m_package));
    EXPECT_EQ(listIds(), std::vector<std::string>{"100002"});  // the target, through the link
    EXPECT_EQ(pythonRows(), std::vector<std::string>{"49\t宝贝100001\t100001"});
}

TEST_F(HarvestCommandTest, TheListIsHeldDuringTheRunAndLinesAddedMeanwhileStay) {
    auto gate = std::make_shared<test::Gate>();
    // The gate holds the first offer's answer, which keeps the run, and its hold on the list,
    // going for as long as the test needs.
    m_market.serve("/offer/100001.html",
                   [gate, body = offerPage("宝贝100001")](const test::RecordedRequest&) {
                       gate->wait();
                       test::FakeResponse response;
                       response.body = body;
                       return response;
                   });
    writeList({"100001", "100002"});  // 100002 fails and stays

    test::ChildProcess harvesting = spawn(harvestArguments());
    // Once the offer has been asked for, the run has read the list and holds it, so the collect
    // below cannot get in first.
    ASSERT_TRUE(
        test::eventually([&] { return !m_market.requestsTo("/offer/100001.html").empty(); }));

    // A collect is refused with a message while the harvest holds the list ...
    const fs::path page = m_dir / "page.html";
    std::ofstream(page, std::ios::binary) << test::readFixture("listing/offers/search_data.html");
    const std::string listDuring = test::fileBytes(m_list);
    // A collect from a saved page needs nothing from the marketplace and would succeed on its own,
    // so the lock is the one thing that can stop it.
    test::ChildProcess collect = spawn({"collect", "--list", m_list.string(), "--page",
                                        page.string(), "--options", optionsDir().string()});
    const test::ProcessResult refused = finish(collect);
    EXPECT_EQ(refused.exitCode, 4) << refused.err;
    EXPECT_NE(refused.err.find("正被另一个命令使用"), std::string::npos) << refused.err;
    EXPECT_EQ(test::fileBytes(m_list), listDuring);
    // ... and a row an editor adds meanwhile is still there after the write-back.
    std::ofstream(m_list, std::ios::binary | std::ios::app) << "added||300001||1||x\r\n";
    gate->open();
    const test::ProcessResult harvested = finish(harvesting);

    ASSERT_EQ(harvested.exitCode, 0) << harvested.err;
    // 100001 was harvested and is gone, 100002 failed and stays, and the added row follows it.
    EXPECT_EQ(listIds(), (std::vector<std::string>{"100002", "300001"}));
    EXPECT_FALSE(fs::exists(m_dir / "list.txt.lock"));

    // Once the harvest is through, the collect goes in.
    const test::ProcessResult collected = run({"collect", "--list", m_list.string(), "--page",
                                               page.string(), "--options", optionsDir().string()});
    EXPECT_EQ(collected.exitCode, 0) << collected.err;
    EXPECT_GT(listIds().size(), 2U);
}

TEST_F(HarvestCommandTest, AKilledRunResumesWithoutAskingForTheFinishedItemsAgain) {
    const std::vector<std::string> ids = [] {
        std::vector<std::string> numbered;
        for (int i = 1; i <= 50; ++i) {
            numbered.push_back(std::to_string(200000 + i));
        }
        return numbered;
    }();
    // Two of the first 22 items and one of the later ones fail (not served). The later
    // items wait behind the gate, so the kill comes with exactly 20 items done.
    const std::set<std::string> failing{ids[3], ids[12], ids[40]};
    auto gate = std::make_shared<test::Gate>();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (failing.count(ids[i]) != 0) {
            continue;
        }
        if (i < 22) {
            serveOffer(ids[i]);
            continue;
        }
        m_market.serve("/offer/" + ids[i] + ".html",
                       [gate, body = offerPage("宝贝" + ids[i])](const test::RecordedRequest&) {
                           gate->wait();
                           test::FakeResponse response;
                           response.body = body;
                           return response;
                       });
    }
    writeList(ids);
    const std::string listBefore = test::fileBytes(m_list);
    const fs::path journal = runJournalPath(m_package);

    test::ChildProcess harvesting = spawn(harvestArguments({"--kind", "5"}));
    // A failed item is not journalled, so the count settles at 20 and cannot pass it while the
    // gate is closed.
    ASSERT_TRUE(test::eventually([&] { return journalled() == 20; }));
    harvesting.kill();
    const test::ProcessResult killed = finish(harvesting);
    // The fake's handlers are still waiting for a process that is gone. Opening the gate lets them
    // end, so the fake can become idle.
    gate->open();
    // Requests the killed run had sent are recorded before the count starts again.
    ASSERT_TRUE(test::eventually([&] { return m_market.idle(); }));

    EXPECT_EQ(killed.exitCode, -1);
    EXPECT_EQ(journalled(), 20U);
    // The package and the list are written at the end of a run. After a kill neither has changed,
    // and the journal is the one record of what was done.
    EXPECT_FALSE(fs::exists(m_package));
    EXPECT_EQ(test::fileBytes(m_list), listBefore);
    std::set<std::string> done;
    const auto read = readRunJournal(journal);
    ASSERT_TRUE(read);
    for (const JournalEntry& entry : read->entries) {
        done.insert(entry.offerId);
    }
    for (std::size_t i = 0; i < 22; ++i) {
        EXPECT_EQ(done.count(ids[i]), failing.count(ids[i]) == 0 ? 1U : 0U) << ids[i];
    }

    // Without --resume the command does not start over the finished items.
    m_market.clearRequests();
    // Starting afresh would throw the 20 finished items away, so the command stops, points to
    // --resume and leaves the journal as it is.
    const test::ProcessResult refused = run(harvestArguments({"--kind", "5"}));
    EXPECT_EQ(refused.exitCode, 5);
    EXPECT_NE(refused.err.find("--resume"), std::string::npos) << refused.err;
    EXPECT_TRUE(m_market.requests().empty());
    EXPECT_EQ(journalled(), 20U);

    // No --kind this time: the run's choices come from the journal.
    const test::ProcessResult resumed = run(harvestArguments({"--resume"}));

    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    std::vector<std::string> expectedRows;
    for (const std::string& id : ids) {
        if (failing.count(id) == 0) {
            expectedRows.push_back("49\t宝贝" + id + "\t" + id);
        }
        // Finished items come from the journal and are not asked for again. The rest are asked for
        // once, among them the two that had failed before the kill.
        EXPECT_EQ(m_market.requestsTo("/offer/" + id + ".html").size(), done.count(id) ? 0U : 1U)
            << id;
    }
    EXPECT_EQ(pythonRows(), expectedRows);
    EXPECT_EQ(listIds(), (std::vector<std::string>{ids[3], ids[12], ids[40]}));
    EXPECT_FALSE(fs::exists(journal));
    // The summary counts the whole run and not just its second half: 50 items, 3 of them failed,
    // 47 in the package, 20 of those from before the kill.
    EXPECT_NE(resumed.out.find("下载总数： 50\n成功下载： 47\n下载失败： 3\n"), std::string::npos)
        << resumed.out;
}

TEST_F(HarvestCommandTest, AKilledRunResumesWithItsOwnChoicesAndInTheListsOrder) {
    // The first four items answer only after the kill, so the last four are done first.
    const std::vector<std::string> ids = offerIds(8);
    auto gate = std::make_shared<test::Gate>();
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Five offers are fetched at once, as the test of a second harvest shows. Four workers
        // hang on the gated offers, and the one left over does the last four items, so exactly
        // four entries are journalled.
        serveSkuOffer(ids[i], i < 4 ? gate : nullptr);
    }
    writeList(ids);

    test::ChildProcess harvesting = spawn(harvestArguments({"--price", "乘 2", "--links", "keep"}));
    ASSERT_TRUE(test::eventually([&] { return journalled() == 4; }));
    harvesting.kill();
    finish(harvesting);
    gate->open();
    ASSERT_TRUE(test::eventually([&] { return m_market.idle(); }));

    // An option that says otherwise than the run's own choices is a mistake: nothing starts.
    const std::vector<std::vector<std::string>> contradicting{
        {"--price", "乘 3"}, {"--kind", "4"}, {"--hidden-link"}, {"--links", "remove"}};
    for (const auto& options : contradicting) {
        std::vector<std::string> words{"--resume"};
        words.insert(words.end(), options.begin(), options.end());
        m_market.clearRequests();
        const test::ProcessResult refused = run(harvestArguments(words));
        EXPECT_EQ(refused.exitCode, 2) << options.front() << refused.err;
        EXPECT_NE(refused.err.find(options.front()), std::string::npos) << refused.err;
        // The message names both sides, the option just typed and the choice recorded, so the user
        // can see which one to drop.
        EXPECT_NE(refused.err.find("调整价格 乘 2"), std::string::npos) << refused.err;
        EXPECT_EQ(m_market.requestsTo("/offer/" + ids[0] + ".html").size(), 0U);
        // A refused resume must not use up the journal, or the right command could no longer
        // follow.
        EXPECT_EQ(journalled(), 4U);
    }

    // Without --price, and with an option that agrees, every row is still doubled.
    const test::ProcessResult resumed = run(harvestArguments({"--resume", "--links", "keep"}));
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    std::vector<std::string> expected;
    for (const std::string& id : ids) {
        // 24 is 12.00 times 2. It holds for the rows taken from the journal and for those fetched
        // after the resume.
        expected.push_back("纯棉圆领卫衣\t24\t" + id);
    }
    // Compared in the file's order: the last four items were journalled first, yet the rows must
    // follow the list.
    EXPECT_EQ(pythonFields("row[0], row[7], row[36]"), expected);
    EXPECT_NE(resumed.out.find("调整价格 乘 2，不处理描述中的超链接"), std::string::npos)
        << resumed.out;
    EXPECT_FALSE(fs::exists(runJournalPath(m_package)));
}

TEST_F(HarvestCommandTest, AJournalThatCannotBeUsedIsNeverPassedOver) {
    const std::vector<std::string> ids{"100001", "100002"};
    serveOffer(ids[0]);
    serveOffer(ids[1]);
    writeList(ids);
    const fs::path journal = runJournalPath(m_package);
    // A journal that is a pipe is among the special files' tests.
    enum class Make { Bytes, Folder };
    const struct {
        const char* name;
        Make make;
        const char* bytes;
        const char* why;
    } cases[] = {
        {"an earlier version's journal", Make::Bytes,
         "quobix run journal 1 kind 5\n100001\trow\\r\\n\n", "没有记下这次生成的选项"},
        {"garbage", Make::Bytes, "\x89PNG\r\n\x1a\n", "它不是续传记录"},
        {"empty", Make::Bytes, "", "它是空的"},
        {"a folder", Make::Folder, "", "它是文件夹"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left a file or a folder here; remove_all takes either away.
        fs::remove_all(journal);
        switch (c.make) {
            case Make::Bytes:
                std::ofstream(journal, std::ios::binary) << c.bytes;
                break;
            case Make::Folder:
                fs::create_directory(journal);
                break;
        }
        // Both ways are refused. Without --resume the command must not quietly start over a
        // journal it cannot read, and with it there is nothing to go on from. Each message gives
        // the journal's path and what is wrong with it.
        for (const bool resume : {false, true}) {
            m_market.clearRequests();
            const test::ProcessResult refused = run(harvestArguments(
                resume ? std::vector<std::string>{"--resume"} : std::vector<std::string>{}));
            EXPECT_EQ(refused.exitCode, 5) << refused.err;
            EXPECT_NE(refused.err.find(journal.string()), std::string::npos) << refused.err;
            EXPECT_NE(refused.err.find(c.why), std::string::npos) << refused.err;
            EXPECT_TRUE(m_market.requestsTo("/offer/100001.html").empty());
        }
        EXPECT_FALSE(fs::exists(m_package));
    }
}

TEST_F(HarvestCommandTest, ASecondHarvestIntoTheSamePackageRefusesAtOnce) {
    const std::vector<std::string> ids = offerIds(6);
    auto gate = std::make_shared<test::Gate>();
    for (const std::string& id : ids) {
        serveSkuOffer(id, gate);
    }
    writeList(ids);

    // Sums the requests for all six offers, so the test can see how many the first run has under
    // way, and later that the second run added none.
    const auto offerRequests = [&] {
        std::size_t count = 0;
        for (const std::string& id : ids) {
            count += m_market.requestsTo("/offer/" + id + ".html").size();
        }
        return count;
    };
    test::ChildProcess first = spawn(harvestArguments());
    // Every worker of the first run waits for its offer.
    ASSERT_TRUE(test::eventually([&] { return offerRequests() == 5; }));
    // The same package from a list of its own: the list's lock does not stop it first.
    const fs::path otherList = m_dir / "other-list.txt";
    fs::copy_file(m_list, otherList);
    std::vector<std::string> secondWords = harvestArguments();
    // Index 2 is the value of --list in the words harvestArguments builds.
    secondWords[2] = otherList.string();
    const test::ProcessResult second = run(secondWords);
    // The journal beside the package does the locking here: it is what the two runs share, as
    // their lists differ.
    EXPECT_EQ(second.exitCode, 5) << second.err;
    EXPECT_NE(second.err.find("另一个采集正在生成这个数据包"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find(runJournalPath(m_package).string()), std::string::npos);
    EXPECT_EQ(offerRequests(), 5U);

    gate->open();
    const test::ProcessResult done = finish(first);
    ASSERT_EQ(done.exitCode, 0) << done.err;
    for (const std::string& id : ids) {
        EXPECT_EQ(m_market.requestsTo("/offer/" + id + ".html").size(), 1U) << id;
    }
    // The rows stand in the list's order, and none is missing or repeated after the second
    // command's attempt.
    EXPECT_EQ(pythonFields("row[36]"), ids);
}

TEST_F(HarvestCommandTest, AnUnusablePackageFolderIsNamedWithWhatIsWrong) {
    serveOffer("100001");
    writeList({"100001"});
    // Points the fixture at the folder in question, runs a harvest that must stop before any
    // request, and hands back its message. The journal is the first file the run would put there,
    // but the message must speak of the folder's trouble and not of the journal.
    const auto refusal = [&](const fs::path& out) {
        m_package = out;
        const test::ProcessResult result = run(harvestArguments());
        EXPECT_EQ(result.exitCode, 5) << result.err;
        EXPECT_EQ(result.err.find("续传记录"), std::string::npos) << result.err;
        EXPECT_TRUE(m_market.requests().empty());
        return result.err;
    };
    test::SmallDisk disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk for this test: " << disk.whyNot();
    }
    {
        std::ofstream filler(disk.path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        const auto blockSize = static_cast<std::streamsize>(block.size());
        // Fills the disk block by block until a write fails. Without the flush a block could sit
        // in the stream's buffer and seem written. The surrounding scope closes the file before
        // the command runs.
        while (filler.write(block.data(), blockSize) && filler.flush()) {
        }
    }
    EXPECT_NE(refusal(disk.path() / "out.csv").find(disk.path().string() + " 所在的磁盘已满"),
              std::string::npos);
    // The filler is still there, so the disk is both full and read-only; the message has to name
    // the read-only state, since freeing space would not help.
    ASSERT_TRUE(disk.makeReadOnly());
    EXPECT_NE(refusal(disk.path() / "out.csv").find(disk.path().string() + " 在只读的磁盘上"),
              std::string::npos);
}

// The package of an --append run is written, its list is not (a full list folder): the
// journal stays, and --resume alone finishes the run without a row twice or one lost.
TEST_F(HarvestCommandTest, AResumeAfterTheListWasNotWrittenKeepsEveryRowOnce) {
    test::SmallDisk disk(64 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk for this test: " << disk.whyNot();
    }
    serveOffer("100001");
    // First a package with one row is made on the ordinary disk, from a list there. The later list
    // goes to the small disk, while the package path stays the same, so just the list's folder
    // runs out of space.
    m_list = m_dir / "earlier.txt";
    writeList({"100001"});
    ASSERT_EQ(run(harvestArguments({"--kind", "5"})).exitCode, 0);

    const std::vector<std::string> ids = offerIds(6);
    for (const std::string& id : ids) {
        if (id != ids[2]) {
            serveOffer(id);  // ids[2] is not served: it fails
        }
    }
    m_list = disk.path() / "list.txt";
    writeList(ids);
    const std::string listBefore = test::fileBytes(m_list);
    {
        // The rest of the disk: the list can be read and locked, never written again.
        std::ofstream filler(disk.path() / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }
    m_market.clearRequests();

    const test::ProcessResult first = run(harvestArguments({"--append"}));

    // Exit code 4 although the package is complete: the harvested rows are still in the list, and
    // a plain second run would fetch and append them again. The journal is kept to prevent that.
    ASSERT_EQ(first.exitCode, 4) << first.err;
    EXPECT_EQ(test::fileBytes(m_list), listBefore);
    ASSERT_TRUE(fs::exists(runJournalPath(m_package)));
    std::vector<std::string> expected{"49\t宝贝100001\t100001"};
    for (const std::string& id : ids) {
        if (id != ids[2]) {
            expected.push_back("49\t宝贝" + id + "\t" + id);
        }
    }
    std::sort(expected.begin(), expected.end());
    // The earlier row and five of the six new ones are in the package already, before the resume.
    EXPECT_EQ(pythonRows(), expected);

    fs::remove(disk.path() / "filler");
    m_market.clearRequests();
    // Given without --append: that the run was adding to an existing package is among the choices
    // the journal holds.
    const test::ProcessResult resumed = run(harvestArguments({"--resume"}));

    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // The same rows as before the resume. The five appended ones must not go in a second time, nor
    // may the earlier row be lost when the package is written again.
    EXPECT_EQ(pythonRows(), expected);
    EXPECT_EQ(pythonFields("row[36]").front(), "100001");  // the earlier row stays first
    for (const std::string& id : ids) {
        // The failed item alone is tried again; it fails once more and is what stays in the list.
        EXPECT_EQ(m_market.requestsTo("/offer/" + id + ".html").size(), id == ids[2] ? 1U : 0U)
            << id;
    }
    EXPECT_EQ(listIds(), std::vector<std::string>{ids[2]});
    EXPECT_FALSE(fs::exists(runJournalPath(m_package)));
}

// A full disk ends the run with exit 4 whether it fills before any item is through or after
// some are; the order is fixed by the test, not left to the workers' timing.
TEST_F(HarvestCommandTest, AFullDiskEndsWithExitFourAndTheNextRunNamesOnlyWholePictures) {
    struct Case {
        const char* name;
        std::size_t diskBytes;
        std::size_t smallOffers;  // offers with small pictures, through before the rest start
    };
    // On 16 KiB a first picture of 40 KiB cannot fit. On 256 KiB three small offers take 3 x 2 x 4
    // = 24 KiB of pictures, while the nine large ones would need 9 x 2 x 40 = 720 KiB, so the disk
    // fills somewhere among those.
    for (const Case& c : {Case{"full at the first picture", 16 * 1024, 0},
                          Case{"full after three items", 256 * 1024, 3}}) {
        SCOPED_TRACE(c.name);
        test::SmallDisk disk(c.diskBytes);
        if (!disk.mounted()) {
            GTEST_SKIP() << "no small disk for this test: " << disk.whyNot();
        }
        // The package moves to the small disk, and with it the journal and the picture folder
        // beside it.
        m_package = disk.path() / "out.csv";
        m_market.clearRequests();
        // The large offers' pages wait until the small offers are journalled, so the disk
        // fills only once those have succeeded.
        auto smallDone = std::make_shared<test::Gate>();
        // With no small offers to wait for, nothing would ever open the gate, so it is opened at
        // once.
        if (c.smallOffers == 0) {
            smallDone->open();
        }
        std::vector<std::string> ids;
        std::set<std::string> pictures;
        for (int n = 100001; n <= 100012; ++n) {
            const std::string id = std::to_string(n);
            // Taken before the id is added, so in the second case the ids at index 0, 1 and 2 are
            // the small ones.
            const bool small = ids.size() < c.smallOffers;
            ids.push_back(id);
            test::PicturedOffer offer;
            offer.title = "宝贝" + id;
            for (int k = 1; k <= 2; ++k) {
                const std::string path = "/pic/" + id + "-" + std::to_string(k) + ".jpg";
                test::FakeResponse picture;
                picture.contentType = "image/jpeg";
                picture.body = test::fakeJpeg(path, (small ? 4 : 40) * 1024);
                // The bodies are kept to compare the stored files with later. Each is made from
                // its own path, two for each offer.
                pictures.insert(picture.body);
                m_market.serve(path, picture);
                offer.mainPictures.push_back(m_market.origin() + path);
            }
            m_market.serve("/offer/" + id + ".html",
                           [gate = small ? nullptr : smallDone,
                            body = test::picturedOfferPage(offer)](const test::RecordedRequest&) {
                               if (gate) {
                                   gate->wait();
                               }
                               test::FakeResponse page;
                               page.body = body;
                               return page;
                           });
        }
        writeList(ids);

        test::ChildProcess harvesting = spawn(harvestArguments({"--kind", "5", "--overwrite"}));
        if (c.smallOffers > 0) {
            // The result is kept and checked after the gate is open. Otherwise a run that never
            // got that far would leave the handlers waiting.
            const bool through = test::eventually([&] { return journalled() >= c.smallOffers; });
            smallDone->open();
            EXPECT_TRUE(through);
        }
        const test::ProcessResult full = finish(harvesting);

        EXPECT_EQ(full.exitCode, 4) << full.err;
        EXPECT_NE(full.out.find("磁盘空间不足"), std::string::npos) << full.out;
        EXPECT_NE(full.err.find("生成提前停止：磁盘空间不足"), std::string::npos) << full.err;
        // Whether the journal outlived the full disk decides below how the next run is started.
        const bool journalled = fs::exists(runJournalPath(m_package));
        if (c.smallOffers == 0) {
            // No package, and the journal stays for --resume although it holds no item.
            EXPECT_FALSE(fs::exists(m_package));
            EXPECT_TRUE(journalled);
            EXPECT_NE(full.err.find("没有一个宝贝成功"), std::string::npos) << full.err;
        }

        // Space is freed: the next run goes on from the journal when the package could not be
        // written, else over the rows left in the list.
        ASSERT_TRUE(disk.resize(16 * 1024 * 1024));
        const test::ProcessResult next =
            run(harvestArguments(journalled ? std::vector<std::string>{"--resume", "--overwrite"}
                                            : std::vector<std::string>{"--kind", "5", "--append"}));

        ASSERT_EQ(next.exitCode, 0) << next.err;
        EXPECT_TRUE(listIds().empty());
        // Every offer once, and every picture the package names is there, whole.
        std::vector<std::string> expected;
        for (const std::string& id : ids) {
            expected.push_back("49\t宝贝" + id + "\t" + id);
        }
        EXPECT_EQ(pythonRows(), expected);
        const std::string package = gbkToUtf8(test::fileBytes(m_package));
        // Matches a main picture's entry in the package: 32 hexadecimal digits, then :1:, a number
        // and a colon. The digits are the name of the stored file.
        const std::regex mainEntry("([0-9a-f]{32}):1:[0-9]+:");
        std::size_t named = 0;
        for (std::sregex_iterator it(package.begin(), package.end(), mainEntry), end; it != end;
             ++it) {
            ++named;
            const fs::path file = disk.path() / "out" / ((*it)[1].str() + ".tbi");
            // A picture cut short by the full disk would equal none of the served bodies, so this
            // catches a broken file that the next run took for a finished one.
            EXPECT_TRUE(pictures.contains(test::fileBytes(file))) << file;
        }
        // Two pictures for each of the twelve offers make 24 entries. Without this count the loop
        // would also pass on a package that names no picture at all.
        EXPECT_EQ(named, 2 * ids.size());
    }
}

}  // namespace
}  // namespace quobix
