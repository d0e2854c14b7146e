// Whole Taobao-kind runs with a Taobao category and its property list served: the columns
// the category mapping and the attribute walk fill, as the package file holds them.

#include <gtest/gtest.h>

#include "run_fixture.h"
#include "support/taobao_services.h"
#include "support/temp_folder.h"
#include "text/strings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

// `pictures`: the origin the colour values' pictures come from; "" shows none.
std::string offerWithAttributes(const std::string& pictures = {}) {
    // With an origin given, the page also gets a script that names a picture for each of its two
    // colours.
    const std::string colourPictures =
        pictures.empty() ? std::string()
                         : "<script>var skuProps=[{\"value\":[{\"imageUrl\":\"" + pictures +
                               "/pic/red.jpg\",\"name\":\"红色\"},{\"imageUrl\":\"" + pictures +
                               "/pic/blue.jpg\",\"name\":\"天蓝\"}]}];</script>";
    // Two variants are on offer: red in M, 10 pieces at 9.90, and sky blue in XL, 20 pieces at
    // 11.00. The keys of skuMap join colour and size with an escaped ">", and the whole page is
    // served in GBK.
    return toGbk(
        "<html><head><meta name=\"description\" content=\"阿里巴巴。这是星河纯棉圆领卫衣的详细"
        "页面。品牌:星河，型号:XH-01，颜色:红色,天蓝，尺码:M,XL，适用季节:其他，。我们还为您精选\" "
        "/>\n"
        "<script>var iDetailConfig = {'catid':'1031918','unit':'件','refPrice':'9.90'};\n"
        "var iDetailData = {\"sku\":{\"skuMap\":{\"红色&gt;M\":{\"canBookCount\":10,"
        "\"discountPrice\":\"9.90\",\"saleCount\":0},\"天蓝&gt;XL\":{\"canBookCount\":20,"
        "\"discountPrice\":\"11.00\",\"saleCount\":0}},\"max\":\"30\"}};</script></head>\n"
        "<body><div data-location=\"province=浙江;city=义乌\"></div>" +
        colourPictures + "</body></html>");
}

// Serves the category, both colour pictures and an offer page for each id before every test. A
// test then picks its items by what it appends to m_list, and changes options before it starts the
// run.
class AttributeMatchingRunTest : public RunTest {
protected:
    void SetUp() override {
        // This override hides the base class's SetUp from the test framework, so it has to be
        // called here.
        RunTest::SetUp();
        serveSweatshirtCategory();
        // A colour picture that does not come is left out of the picture list.
        for (const char* path : {"/pic/red.jpg", "/pic/blue.jpg"}) {
            FakeResponse picture;
            picture.contentType = "image/jpeg";
            picture.body = fakeJpeg(path, 1000);
            m_market.serve(path, picture);
        }
        for (const std::string& id : m_ids) {
            FakeResponse page;
            page.body = offerWithAttributes(m_market.origin());
            m_market.serve("/offer/" + id + ".html", page);
        }
    }

    std::vector<std::string> m_ids{"600001", "600002"};
};

TEST_F(AttributeMatchingRunTest, TaobaoColumnsTakeTheCategorysIds) {
    m_list.append(itemRows(m_ids));
    // The page names 星河 as the brand, which therefore leaves the title; the search keywords
    // checked at the end still hold it.
    m_dialogs.wizardPage.removeBrandWords = true;

    runToEnd();

    const std::vector<std::string> rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 2U);
    // Both items have the same page, so the same values hold for each row, whichever is written
    // first.
    for (const std::string& row : rows) {
        const std::vector<std::string> fields = csvFields(row);
        ASSERT_EQ(fields.size(), 49U) << row;
        EXPECT_EQ(fields[0], "纯棉圆领卫衣") << "the brand's name leaves the title";
        EXPECT_EQ(fields[1], kSweatshirtCategory);  // cid
        // input_custom_cpv: the custom colour under a made-up id.
        const std::string& custom = fields[48];
        ASSERT_TRUE(custom.starts_with("1627207:999") && custom.ends_with(":天蓝;")) << custom;
        // "1627207:" has 8 characters, so the made-up id is the 8 characters after it. It is read
        // from the row because the columns below must all repeat the same one.
        const std::string madeUp = custom.substr(8, 8);
        EXPECT_EQ(madeUp.find_first_not_of("0123456789"), std::string::npos) << custom;
        // Brand, then the colours red and sky blue, then the sizes M and XL, then the season, each
        // as property:value. Sky blue carries the made-up id, as the category has no such colour.
        EXPECT_EQ(fields[21], ";20000:1001;1627207:28326;1627207:" + madeUp +
                                  ";20509:28315;20509:28317;20603:573570674;");  // cateProps
        // Each entry is price:stock:: followed by the size and the colour. The page lists red in M
        // first, yet sky blue in XL leads here.
        EXPECT_EQ(fields[30], "11.00:20::20509:28317;1627207:" + madeUp +
                                  ";9.90:10::20509:28315;1627207:28326;");  // skuProps
        // Pairs by position with inputValues: 20603 goes with 其他1, and 20000 with the brand and
        // its model number.
        EXPECT_EQ(fields[31], "20603,20000,");                              // inputPids
        EXPECT_EQ(fields[32], "其他1,星河;型号;XH-01,");                    // inputValues
        EXPECT_EQ(fields[34], "");                                          // propAlias
        EXPECT_EQ(fields[43], "");                                          // foodparame
        // picture: the colour entries name the matched property and value ids.
        const std::vector<std::string> entries = split(fields[28], "|;");
        ASSERT_EQ(entries.size(), 2U) << fields[28];
        EXPECT_TRUE(entries[0].ends_with(":2:0:1627207:28326")) << entries[0];
        EXPECT_TRUE(entries[1].ends_with(":2:0:1627207:" + madeUp)) << entries[1];
    }

    // One search and one property list for the category's two items; the list is kept.
    EXPECT_EQ(searchedKeywords(m_market),
              (std::vector<std::string>{"星河纯棉圆领卫衣卫衣", "星河纯棉圆领卫衣卫衣"}));
    EXPECT_EQ(m_market.requestsTo(kPrimaryPath).size(), 1U);
    EXPECT_TRUE(fs::exists(m_dir / "options" / (std::string(kSweatshirtCategory) + ".txt")));
}

TEST_F(AttributeMatchingRunTest, CustomToStandardNamesTheCustomColourAsAStandardOne) {
    // Replaces the list served in SetUp. White is a standard colour that the item does not use, so
    // its id 28320 is free for sky blue.
    servePrimary(m_market, kSweatshirtCategory,
                 propertyListJson({
                     saleProperty("颜色", "1627207", {{"红色", "28326"}, {"白色", "28320"}}, true),
                     saleProperty("尺码", "20509", {{"M", "28315"}, {"XL", "28317"}}),
                 }));
    m_options.setCustomToStandard(true);
    m_list.append(itemRows({m_ids[0]}));

    runToEnd();

    const std::vector<std::string> rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string> fields = csvFields(rows[0]);
    ASSERT_EQ(fields.size(), 49U) << rows[0];
    // Sky blue now has white's id where the test above has a made-up one. propAlias gives that id
    // its shown name, and no custom value remains for input_custom_cpv.
    EXPECT_EQ(fields[30],
              "11.00:20::20509:28317;1627207:28320;9.90:10::20509:28315;1627207:28326;");
    EXPECT_EQ(fields[34], "1627207:28320:天蓝;");  // propAlias
    EXPECT_EQ(fields[48], "");                     // input_custom_cpv
}

TEST_F(AttributeMatchingRunTest, AlibabaKindAsksNoTaobaoService) {
    // A failed ASSERT inside the helper ends just the helper; this wrapper ends the test as well.
    ASSERT_NO_FATAL_FAILURE(useAlibabaKindFromSettings());
    m_list.append(itemRows({m_ids[0]}));

    runToEnd();

    ASSERT_TRUE(session().lastFinishing());
    // The success is checked first, since a run that did nothing would also have sent no requests.
    EXPECT_EQ(session().lastFinishing()->summary.successes, 1U);
    EXPECT_TRUE(m_market.requestsTo(kCategorySearchPath).empty());
    EXPECT_TRUE(m_market.requestsTo(kPrimaryPath).empty());
}

}  // namespace
}  // namespace quobix::test
