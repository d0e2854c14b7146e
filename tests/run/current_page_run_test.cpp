// Whole runs over offers of the marketplace's current page layout: one offer served as the
// current page (UTF-8, its data in window.context) and as the marked page (GBK) gives the
// same package columns, for both package kinds.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "run_fixture.h"
#include "support/taobao_services.h"
#include "support/temp_folder.h"
#include "text/strings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFixtureOrigin = "http://market.test";

class CurrentPageRunTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        serveSweatshirtCategory();
        for (const char* path : {"/pic/main1.jpg", "/pic/main2.jpg", "/pic/main3.jpg",
                                 "/img/ibank/red.jpg", "/img/ibank/blue.jpg", "/pic/desc1.jpg"}) {
            FakeResponse picture;
            picture.contentType = "image/jpeg";
            picture.body = fakeJpeg(path, 9000);
            m_market.serve(path, picture);
            m_pictures.push_back(picture.body);
        }
        FakeResponse description;
        description.body =
            offerDetailsScript("<p>纯棉<img src=\"" + at("/pic/desc1.jpg") + "\"></p>");
        m_market.serve("/desc/offer.js", description);
    }

    std::string at(const std::string& path) const { return m_market.origin() + path; }

    // The current page of the fixture, its addresses on the fake marketplace.
    void serveCurrentPage(const std::string& id, const std::string& contentType) {
        FakeResponse page;
        page.body =
            replaceAll(readFixture("detail/current_offer.html"), kFixtureOrigin, m_market.origin());
        page.contentType = contentType;
        m_market.serve("/offer/" + id + ".html", page);
    }

    // The same offer as the marked page writes it.
    void serveMarkedPage(const std::string& id) {
        std::string gallery;
        for (const char* main : {"/pic/main1.jpg", "/pic/main2.jpg", "/pic/main3.jpg"}) {
            gallery +=
                "<li data-imgs='{\"preview\":\"x.jpg\",\"original\":\"" + at(main) + "\"}'></li>\n";
        }
        FakeResponse page;
        page.body = toGbk(
            "<html><head><meta name=\"description\" content=\"阿里巴巴。这是星河纯棉圆领卫衣的"
            "详细页面。品牌:星河，型号:XH-01，颜色:红色,天蓝，尺码:M,XL，适用季节:其他，。我们还为"
            "您精选\" />\n<script>var iDetailConfig = {'catid':'1031918','unit':'件',"
            "'refPrice':'9.90'};\nvar iDetailData = {\"sku\":{\"skuProps\":[{\"value\":[{"
            "\"imageUrl\":\"" +
            at("/img/ibank/red.jpg") + "\",\"name\":\"红色\"},{\"imageUrl\":\"" +
            at("/img/ibank/blue.jpg") +
            "\",\"name\":\"天蓝\"}],\"prop\":\"颜色\"}],\"skuMap\":{\"红色&gt;M\":{"
            "\"canBookCount\":10,\"discountPrice\":\"9.90\",\"saleCount\":0},\"天蓝&gt;XL\":{"
            "\"canBookCount\":20,\"discountPrice\":\"11.00\",\"saleCount\":0}},\"max\":\"30\"}};"
            "</script></head>\n<body><div data-location=\"province=浙江;city=义乌\"></div>\n" +
            gallery + "<div data-tfs-url=\"" + at("/desc/offer.js") + "\"></div></body></html>");
        m_market.serve("/offer/" + id + ".html", page);
    }

    std::vector<std::string> m_pictures;  // the bytes served, in the order above
};

TEST_F(CurrentPageRunTest, TaobaoRowEqualsTheMarkedPagesRow) {
    serveMarkedPage("600001");
    serveCurrentPage("600002", "text/html; charset=utf-8");
    m_list.append(itemRows({"600001", "600002"}));
    m_options.setDownloadDescriptionPictures(true);

    runToEnd();

    std::vector<std::string> rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 2U);
    std::vector<std::vector<std::string>> fields;
    for (const std::string& row : rows) {
        fields.push_back(csvFields(row));
        ASSERT_EQ(fields.back().size(), 49U) << row;
    }
    if (fields[0][36] != "600001") {
        std::swap(fields[0], fields[1]);  // the workers may finish in either order
    }
    // The custom colour's made-up id is new for every item: named alike in both rows.
    for (std::vector<std::string>& row : fields) {
        const std::string madeUp = row[48].substr(0, row[48].rfind(':'));
        ASSERT_TRUE(madeUp.starts_with("1627207:999")) << row[48];
        for (std::string& field : row) {
            field = replaceAll(field, madeUp, "1627207:MADE-UP");
        }
    }
    const std::vector<std::string>& marked = fields[0];
    const std::vector<std::string>& current = fields[1];
    EXPECT_EQ(current[36], "600002");  // num_id
    // The values themselves, so that two empty rows cannot pass as equal.
    EXPECT_EQ(current[0], "星河纯棉圆领卫衣");
    EXPECT_EQ(current[1], kSweatshirtCategory);
    EXPECT_EQ(current[4], "浙江");
    EXPECT_EQ(current[5], "义乌");
    EXPECT_EQ(current[7], "11.00");  // the last variant's price
    EXPECT_EQ(current[9], "30");
    EXPECT_NE(current[20].find("<p>纯棉<img src=\"file://"), std::string::npos) << current[20];
    EXPECT_NE(current[21].find(";20000:1001;"), std::string::npos) << current[21];
    EXPECT_NE(current[30].find("9.90:10::20509:28315;1627207:28326;"), std::string::npos)
        << current[30];
    // Every column but the picture names (time-stamped) and the id is the marked page's.
    for (std::size_t column = 0; column < marked.size(); ++column) {
        if (column != 28 && column != 36) {
            EXPECT_EQ(current[column], marked[column]) << "column " << column;
        }
    }
    // The pictures: three main ones and the two colours, stored with the bytes served.
    for (const std::vector<std::string>& row : {marked, current}) {
        const std::vector<std::string> entries = split(row[28], "|;");
        ASSERT_EQ(entries.size(), 5U) << row[28];
        const std::vector<std::string> served{m_pictures[2], m_pictures[1], m_pictures[0],
                                              m_pictures[3], m_pictures[4]};
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const std::string name = entries[k].substr(0, 32);
            EXPECT_EQ(fileBytes(m_dir / "out" / "pkg" / (name + ".tbi")), served[k]) << k;
        }
        EXPECT_TRUE(entries[3].ends_with(":2:0:1627207:28326")) << entries[3];
    }
    // The description picture, in the folder named after the title: "file:///C:/..." names
    // C:/... on Windows, "file:///tmp/..." names /tmp/... elsewhere.
    const std::size_t address = current[20].find("file:///") + 8;
    const std::string local = current[20].substr(address, current[20].find("\"></p>") - address);
    EXPECT_EQ(fileBytes(pathOfUtf8(local.size() > 1 && local[1] == ':' ? local : "/" + local)),
              m_pictures[5]);
}

TEST_F(CurrentPageRunTest, AlibabaRowFromTheCurrentPage) {
    ASSERT_NO_FATAL_FAILURE(useAlibabaKindFromSettings());
    // No charset in the answer: the page's meta tag says UTF-8.
    serveCurrentPage("600002", "text/html");
    m_list.append(itemRows({"600002"}));

    runToEnd();

    const std::vector<std::vector<std::string>> rows = alibabaRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string>& fields = rows[0];
    ASSERT_EQ(fields.size(), 25U);
    EXPECT_EQ(fields[1], "\"星河纯棉圆领卫衣\"");
    EXPECT_EQ(fields[2], "1031918");
    ASSERT_GE(fields[3].size(), 2U);
    const std::vector<std::string> entries =
        split(fields[3].substr(1, fields[3].size() - 2), "|;");  // imageList, unquoted
    ASSERT_EQ(entries.size(), 3U) << fields[3];                  // the main pictures
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string name = entries[k].substr(0, 32);
        EXPECT_EQ(fileBytes(m_dir / "out" / "pkg" / (name + ".ali")), m_pictures[2 - k]) << k;
    }
    EXPECT_NE(fields[7].find("<p>纯棉<img src="), std::string::npos) << fields[7];  // details
    // The posting form defines nothing here: the page's own feature ids name the attributes
    // and the variants.
    EXPECT_EQ(fields[9], R"("{""2176"":""星河"",""1398"":""XH-01"",""3216"":""红色|天蓝"",)"
                         R"(""450"":""M|XL"",""7869"":""其他"",""4341"":""1,,9.90;10,,8.80"",)"
                         R"(""1459"":""件"",""8021"":""9.90""}")");
    EXPECT_NE(fields[11].find(R"({""specAttributes"":{""3216"":""红色"",""450"":""M""},)"
                              R"(""amountOnSale"":10,)"),
              std::string::npos)
        << fields[11];
    EXPECT_EQ(fields[12], R"("{""3216"":[{""天蓝"":""img/ibank/blue.jpg""},)"
                          R"({""红色"":""img/ibank/red.jpg""},]}")");
    EXPECT_EQ(fields[14], "30");  // amount
    EXPECT_EQ(fields[16], "1:9.90`10:8.80");
}

TEST_F(CurrentPageRunTest, ThePagesCategoryNameServesTheSearchesTheTableCannot) {
    // The offer's category (125068008) has no row in the seller's table; its page names it.
    FakeResponse page;
    page.body = replaceAll(readFixture("detail/current_components.html"), kFixtureOrigin,
                           m_market.origin());
    page.contentType = "text/html; charset=utf-8";
    m_market.serve("/offer/735012345678.html", page);
    for (const char* path : {"/pic/date1.jpg", "/pic/date2.jpg"}) {
        FakeResponse picture;
        picture.contentType = "image/jpeg";
        picture.body = fakeJpeg(path, 9000);
        m_market.serve(path, picture);
    }
    FakeResponse description;
    description.body = offerDetailsScript("<p>和田大枣</p>");
    m_market.serve("/desc/date.js", description);
    serveCategorySearch(m_market, {{"干枣", "50008613"}});
    m_list.append(itemRows({"735012345678"}));

    runToEnd();

    EXPECT_EQ(searchedKeywords(m_market),
              (std::vector<std::string>{"新疆和田大枣 干枣 500g袋装干枣", "干枣"}));
    const std::vector<std::string> rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string> fields = csvFields(rows[0]);
    ASSERT_EQ(fields.size(), 49U) << rows[0];
    EXPECT_EQ(fields[0], "新疆和田大枣 干枣 500g袋装");
    EXPECT_EQ(fields[1], "50008613");
}

TEST_F(CurrentPageRunTest, AntiRobotAnswerPausesTheRunAsASecurityCheck) {
    serveFixture(m_market, "600003", "anti_robot.html");
    m_list.append(itemRows({"600003"}));
    ASSERT_EQ(session().startRun(), StartResult::Started);

    ASSERT_TRUE(eventually([&] { return m_events.securityChecks().size() == 1; }));
    session().togglePause();  // "继续" once the slider is solved
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{1, 0, 1}));
    // Any of the five workers may have taken the one item.
    EXPECT_NE(m_log.text().find(" 第：1/1 个宝贝 没有成功：遇到安全验证"), std::string::npos)
        << m_log.text();
}

}  // namespace
}  // namespace quobix::test
