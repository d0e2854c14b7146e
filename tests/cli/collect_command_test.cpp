// quobix-cli collect as a real process against the fake marketplace.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test.h"
#include "collect/item_list_file.h"
#include "support/fake_marketplace.h"
#include "support/files.h"
#include "support/listing_pages.h"
#include "text/encoding.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// An offer page that serves both the collection (title tag and offer_id marker) and the
// harvest (its description line).
std::string offerPage(const std::string& id) {
    // The same id goes into the title, the description line and the script marker, so the row
    // collected from the page and the row harvested from it can be checked against one number.
    return test::toGbk("<html><head><title>宝贝" + id +
                       "</title><meta name=\"description\" content=\"。这是宝贝" + id +
                       "的详细页面。颜色:红色，。我们还为\" /></head><script>var d = {offer_id:\"" +
                       id + "\",a:1};</script></html>");
}

class CollectCommandTest : public test::CliTest {
protected:
    // Sets the list's path without creating the file, so a test can tell from its absence that a
    // refused command wrote nothing.
    void SetUp() override {
        CliTest::SetUp();
        m_list = m_dir / "list.txt";
    }

    // The address lies on the fake's origin, which the options file names as the detail host; that
    // is what makes the command take it for an offer's address.
    std::string offerAddress(const std::string& id) const {
        return m_market.origin() + "/offer/" + id + ".html";
    }

    void serveOffer(const std::string& id) {
        test::FakeResponse response;
        response.body = offerPage(id);
        m_market.serve("/offer/" + id + ".html", response);
    }

    // The list and options words are fixed here. A test that needs another list path, or none, has
    // to build its own words.
    std::vector<std::string> collectArguments(std::vector<std::string> extra) const {
        std::vector<std::string> words{"collect", "--list", m_list.string(), "--options",
                                       optionsDir().string()};
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    }

    std::vector<ItemRow> listRows() const {
        return parseItemListFile(test::fileBytes(m_list)).rows;
    }

    std::vector<std::string> listIds() const {
        std::vector<std::string> ids;
        for (const ItemRow& row : listRows()) {
            ids.push_back(row.id);
        }
        return ids;
    }

    fs::path m_list;
};

TEST_F(CollectCommandTest, CollectedRowsHarvestIntoAPackage) {
    serveOffer("100001");
    serveOffer("100002");
    // Three values follow one --address. The third is no offer address: it is reported in the
    // output, but with two rows found the command still ends with 0.
    const test::ProcessResult collected = run(collectArguments(
        {"--address", offerAddress("100001"), offerAddress("100002"), "javascript:alert(1)"}));
    ASSERT_EQ(collected.exitCode, 0) << collected.err;
    // The rows come in the order of the addresses. The price stays empty because the served page
    // shows none.
    EXPECT_EQ(listRows(),
              (std::vector<ItemRow>{{"宝贝100001", "", offerAddress("100001"), "100001"},
                                    {"宝贝100002", "", offerAddress("100002"), "100002"}}));
    EXPECT_NE(collected.out.find("  地址输入不正确，未识别到宝贝！：javascript:alert(1)\n"),
              std::string::npos)
        << collected.out;
    EXPECT_NE(collected.out.find("添加 2 行"), std::string::npos) << collected.out;

    // The harvest takes the very file the collect wrote, which shows that the two commands agree
    // on its format.
    const fs::path package = m_dir / "out.csv";
    const test::ProcessResult harvested =
        run({"harvest", "--list", m_list.string(), "--out", package.string(), "--options",
             optionsDir().string(), "--kind", "5"});
    ASSERT_EQ(harvested.exitCode, 0) << harvested.err;
    // The package is in GBK, the expected names in this source are UTF-8, so the bytes are
    // converted before the search.
    const std::string csv = gbkToUtf8(test::fileBytes(package));
    EXPECT_NE(csv.find("宝贝100001"), std::string::npos);
    EXPECT_NE(csv.find("宝贝100002"), std::string::npos);
}

TEST_F(CollectCommandTest, ShopRowsAreAppendedToTheListFile) {
    // The shop lives on a host of its own: the detail host is no shop.
    test::FakeMarketplace shop;
    // Two shop pages: offers 201 and 202 on the first, 203 on the second. Appended to the row
    // already in the list they give 100, 201, 202, 203.
    test::serveShopPages(shop, {test::listedOffers(201, 2), test::listedOffers(203, 1)});
    std::ofstream(m_list, std::ios::binary) << test::toGbk("已有||100||1.00||http://a/100\r\n");
    // The empty lines around the address must be skipped and not taken for wrong addresses.
    std::ofstream(m_dir / "addresses.txt") << "\n" << shop.origin() << "/index.htm\n\n";

    const test::ProcessResult result = run(
        collectArguments({"--mode", "shop", "--addresses", (m_dir / "addresses.txt").string()}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(listIds(), (std::vector<std::string>{"100", "201", "202", "203"}));
    EXPECT_EQ(listRows()[1].price, "1.00");
    // The count is of the rows this command added, not of the list.
    EXPECT_NE(result.out.find("  宝贝下载完成 【共提取了：  3  个宝贝】\n"), std::string::npos)
        << result.out;

    // A shop address on the offer-detail host sends nothing and adds nothing.
    m_market.clearRequests();
    // The address is a good one for an offer but not for a shop. It is refused by its host alone,
    // so no request goes out, and with no row found the exit code is 3.
    const test::ProcessResult refused =
        run(collectArguments({"--mode", "shop", "--address", offerAddress("1")}));
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.out.find("  店铺地址输入不正确，未识别到宝贝！：" + offerAddress("1") + "\n"),
              std::string::npos);
    EXPECT_TRUE(m_market.requests().empty());
    EXPECT_EQ(listIds().size(), 4u);
}

TEST_F(CollectCommandTest, SavedPagesAreReadWithoutARequest) {
    // An older search page declared GBK but written in GB18030, with titles GBK lacks a
    // character of; a page of today's script data (UTF-8); a page without offers.
    const fs::path older = m_dir / "older.html";
    std::ofstream(older, std::ios::binary) << test::olderSearchPage(
        {{"571234567891", "𠮷野家 便当盒", "23.00"}, {"571234567892", "𠮷祥 保温杯", "9.90"}}, 45);
    const fs::path data = m_dir / "data.html";
    std::ofstream(data, std::ios::binary) << test::readFixture("listing/offers/search_data.html");
    const fs::path none = m_dir / "none.html";
    // A price and a thirteen-digit number in plain text are not enough to make an offer.
    std::ofstream(none, std::ios::binary) << "<html><body>¥12 2207123456789</body></html>";

    const test::ProcessResult result = run(collectArguments(
        {"--page", older.string(), "--page", data.string(), "--page", none.string()}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The offer addresses checked below are made from the ids on the saved pages and the
    // configured detail host, so reading them needs no network.
    EXPECT_TRUE(m_market.requests().empty());
    const std::vector<ItemRow> rows = listRows();
    // Two rows from the older page, four from the script data and none from the last page, in the
    // order the pages were named: the data page's rows run from index 2 to 5.
    ASSERT_EQ(rows.size(), 6u);
    // The first character of the name is not in GBK. It has to survive both the reading of the
    // page and the way through the list file.
    EXPECT_EQ(rows[0],
              (ItemRow{"𠮷野家 便当盒", "23.00", offerAddress("571234567891"), "571234567891"}));
    EXPECT_EQ(rows[1].name, "𠮷祥 保温杯");
    EXPECT_EQ(rows[2],
              (ItemRow{"数据线 快充 1米", "1.71", offerAddress("655301231234"), "655301231234"}));
    EXPECT_EQ(rows[5].id, "612345678901");
    EXPECT_NE(result.out.find("  读取成功，成功提取了：  6  个宝贝\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("  本页未识别到宝贝！\n"), std::string::npos) << result.out;

    // A page that cannot be read adds nothing.
    const test::ProcessResult missing =
        run(collectArguments({"--page", (m_dir / "missing.html").string()}));
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_EQ(listRows().size(), 6u);
}

TEST_F(CollectCommandTest, ASavedPageWhoseMetaSaysGbkIsReadByItsUtf8Bytes) {
    std::string page = test::readFixture("listing/offers/price_pieces.html");
    const std::string utf8Meta = "<meta charset=\"utf-8\">";
    // Just the declaration is changed; the page's bytes stay UTF-8. Should the fixture lose this
    // exact tag, find returns npos and replace throws, so the test cannot pass by accident.
    page.replace(page.find(utf8Meta), utf8Meta.size(), "<meta charset=\"gbk\"/>");
    const fs::path saved = m_dir / "saved.html";
    std::ofstream(saved, std::ios::binary) << page;

    const test::ProcessResult result = run(collectArguments({"--page", saved.string()}));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<ItemRow> rows = listRows();
    ASSERT_EQ(rows.size(), 4u);
    // Decoding these bytes as GBK, as the page claims, would turn the names into other characters.
    EXPECT_EQ(rows[0], (ItemRow{"新疆和田大枣 干枣 500g", "8.70", offerAddress("735012345678"),
                                "735012345678"}));
    EXPECT_EQ(rows[3].name, "沧州金丝小枣");
}

TEST_F(CollectCommandTest, MoreThanThirtyFivePagesNeedAnAcceptedRange) {
    test::FakeMarketplace shop;
    std::vector<std::vector<test::ListedOffer>> pages;
    // One offer a page, with 1000 plus the page number as its id, so the ids in the list tell
    // which pages were read: 1002 and 1003 mean pages 2 and 3.
    for (int page = 1; page <= 36; ++page) {
        pages.push_back(test::listedOffers(1000 + page, 1));
    }
    test::serveShopPages(shop, pages);
    const std::string address = shop.origin() + "/";

    struct Case {
        std::vector<std::string> pages;
        int exitCode;
        std::string message;
    };
    // The shop has 36 pages, one more than a run takes without a range. The rows are no range at
    // all, an end past the last page, a start on the last page, a start after the end, and a word
    // that is no number.
    const std::vector<Case> refusals{
        {{}, 2, "--pages FIRST-LAST"},
        {{"--pages", "1-37"}, 2, "起始页或结束页输入有误！请修改！"},
        {{"--pages", "36-36"}, 2, "起始页或结束页输入有误！请修改！"},
        {{"--pages", "9-2"}, 2, "超始页大于结束页或间隔大于35页！请修改！"},
        {{"--pages", "two-3"}, 2, "FIRST-LAST"},
    };
    for (const Case& c : refusals) {
        std::vector<std::string> extra{"--mode", "shop", "--address", address};
        extra.insert(extra.end(), c.pages.begin(), c.pages.end());
        const test::ProcessResult result = run(collectArguments(extra));
        EXPECT_EQ(result.exitCode, c.exitCode) << c.message << "\n" << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The list file must not appear, not even empty, when the range is refused.
        EXPECT_FALSE(fs::exists(m_list));
    }

    // Forgets what the refused runs asked of the shop, so that the count below belongs to the
    // ranged run alone.
    shop.clearRequests();
    const test::ProcessResult ranged =
        run(collectArguments({"--mode", "shop", "--address", address, "--pages", "2-3"}));
    ASSERT_EQ(ranged.exitCode, 0) << ranged.err;
    EXPECT_EQ(listIds(), (std::vector<std::string>{"1002", "1003"}));
    EXPECT_EQ(shop.requests().size(), 3u);  // the probe and two pages
}

TEST_F(CollectCommandTest, UsageErrorsAndFilesThatAreNoItemList) {
    struct Case {
        std::vector<std::string> extra;
        int exitCode;
    };
    // Exit code 2 stands for words that do not fit together, 3 for input that was read or tried
    // and gave nothing.
    const std::vector<Case> cases{
        {{}, 2},                                                  // no addresses
        {{"--address", "http://a/", "--addresses", "f.txt"}, 2},  // both sources
        {{"--address", "http://a/", "--mode", "all"}, 2},         // unknown mode
        {{"--addresses", (m_dir / "missing.txt").string()}, 3},   // unreadable file
        {{"--address", "请输入宝贝地址"}, 3},                     // no row found
    };
    for (const Case& c : cases) {
        const test::ProcessResult result = run(collectArguments(c.extra));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_FALSE(fs::exists(m_list));
    }
    EXPECT_EQ(run({"collect", "--address", "http://a/"}).exitCode, 2);  // no --list

    // A file that is not an item list is never rewritten.
    serveOffer("7");
    std::ofstream(m_list, std::ios::binary) << "my notes\r\n";
    // The address is valid and its page is served, so the file's content is what stops the
    // command.
    const test::ProcessResult notAList = run(collectArguments({"--address", offerAddress("7")}));
    EXPECT_EQ(notAList.exitCode, 3);
    EXPECT_NE(notAList.err.find("不是宝贝列表"), std::string::npos) << notAList.err;
    // Compared byte for byte: text that happens to lie at the list's path must not be lost.
    EXPECT_EQ(test::fileBytes(m_list), "my notes\r\n");
}

TEST_F(CollectCommandTest, MissingFoldersAndUnusableLocksStopBeforeAnyRequest) {
    serveOffer("100001");
    const std::vector<std::string> address{"--address", offerAddress("100001")};

    const fs::path missing = m_dir / "missing" / "items.txt";
    // The words are spelled out because collectArguments would put the fixture's own list path in.
    std::vector<std::string> words{"collect", "--list", missing.string(), "--options",
                                   optionsDir().string()};
    words.insert(words.end(), address.begin(), address.end());
    const test::ProcessResult noFolder = run(words);
    EXPECT_EQ(noFolder.exitCode, 2) << noFolder.err;
    EXPECT_NE(noFolder.err.find((m_dir / "missing").string() + " 不存在"), std::string::npos)
        << noFolder.err;
    // The missing folder must not be created: a mistyped path would otherwise leave a stray folder
    // behind and hide the mistake.
    EXPECT_FALSE(fs::exists(m_dir / "missing"));

    const test::ProcessResult noOptions =
        run({"collect", "--list", m_list.string(), "--options", (m_dir / "no-options").string(),
             "--address", offerAddress("100001")});
    EXPECT_EQ(noOptions.exitCode, 2) << noOptions.err;
    EXPECT_FALSE(fs::exists(m_dir / "no-options"));
    EXPECT_FALSE(fs::exists(m_list));

    // The lock file's name is the list's name with .lock added. A folder in its place can never be
    // locked, so the message names it instead of saying that another command is busy.
    const fs::path lock = m_dir / "list.txt.lock";
    fs::create_directory(lock);
    const test::ProcessResult folderLock = run(collectArguments(address));
    EXPECT_EQ(folderLock.exitCode, 4) << folderLock.err;
    EXPECT_NE(folderLock.err.find(lock.string() + " 是一个文件夹"), std::string::npos)
        << folderLock.err;
    EXPECT_FALSE(fs::exists(m_list));
    // The requests are not cleared in this test, so this covers all three commands above.
    EXPECT_TRUE(m_market.requests().empty());
}

TEST_F(CollectCommandTest, AListPastWhatARunTakesIsCollectedAndSaysByHowMuch) {
    serveOffer("100001");
    std::vector<ItemRow> rows;
    // The ids run from 200000 to 200999, apart from the collected 100001, so the new row is no
    // repeat. 1000 rows and one more make 1001, one over what a harvest takes.
    for (int i = 0; i < 1000; ++i)
        rows.push_back({"宝贝", "", "", std::to_string(200000 + i)});
    std::ofstream(m_list, std::ios::binary) << itemListFileBytes(rows);
    const test::ProcessResult result = run(collectArguments({"--address", offerAddress("100001")}));
    // The limit belongs to the harvest. Collecting past it succeeds and writes the row; the output
    // just says how far over the list is.
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(listRows().size(), 1001u);
    EXPECT_NE(
        result.out.find("宝贝列表现有 1001 个宝贝，超出 1 个：每次生成数据包最多采集 1000 个"),
        std::string::npos)
        << result.out;
}

}  // namespace
}  // namespace quobix
