#include "harvest/taobao/category_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/taobao/category_table.h"
#include "support/fake_marketplace.h"
#include "support/taobao_services.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

using Keywords = std::vector<std::string>;

TEST(CategoryTable, FirstLineOfAnIdCounts) {
    const CategoryTable table = CategoryTable::fromGbk(
        test::toGbk("121780002,狗狗口粮\r\n52,饰品\r\n52,手链\r\n7,无名\r\n坏行\r\n"
                    "8,狗狗罐头、零食\r\n125752003,口袋巾"));
    struct Case {
        const char* id;
        const char* name;
    };
    const std::vector<Case> cases{
        {"121780002", "狗狗口粮"},  // the first line
        {"125752003", "口袋巾"},    // the last line, without a line end
        {"52", "饰品"},             // an id on several lines: its first
        {"8", "狗狗罐头、零食"},    // after a line without a comma
        {"5", ""},                  // a part of an id is no id
        {"", ""},
        {"1217800020", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.nameOf(c.id), c.name) << c.id;
    }
}

TEST(CategoryTable, SellersTableReplacesTheBuiltInOne) {
    test::TempFolder options;
    EXPECT_EQ(loadCategoryTable(options.path()).nameOf("121780002"), "狗狗口粮");
    EXPECT_EQ(loadCategoryTable(options.path()).nameOf("125752003"), "口袋巾");

    test::writeBytes(options / kCategoryTableFileName, test::toGbk("50,宠物用品\r\n"));
    const CategoryTable sellers = loadCategoryTable(options.path());
    EXPECT_EQ(sellers.nameOf("50"), "宠物用品");
    EXPECT_EQ(sellers.nameOf("121780002"), "");
}

TEST(CategoryMapping, KeywordsAndTheirEncoding) {
    EXPECT_EQ(encodeKeyword("a1狗"), "%61%31%B9%B7");
    EXPECT_EQ(encodeKeyword(""), "");

    // "%" leaves the first keyword only; the third is the name up to its first "、".
    EXPECT_EQ(categoryKeywords("100%纯棉T恤", "狗狗罐头、零食、%"),
              (std::array<std::string, 3>{"100纯棉T恤狗狗罐头、零食、", "狗狗罐头、零食、%",
                                          "狗狗罐头"}));
    EXPECT_EQ(categoryKeywords("T恤", "口袋巾"),
              (std::array<std::string, 3>{"T恤口袋巾", "口袋巾", ""}));
}

TEST(CategoryMapping, FirstSidWhenItIsAnId) {
    struct Case {
        const char* answer;
        const char* sid;
    };
    const std::vector<Case> cases{
        {R"({"result":[{"sid":"50012345","name":"a"},{"sid":"50099999"}]})", "50012345"},
        {R"({"result":[{"sid":"50x12"},{"sid":"50099999"}]})", ""},  // the first is no id
        {R"({"sid":"../1"})", ""},
        {R"({"sid":""})", ""},
        {R"({"result":[]})", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(firstSid(c.answer), c.sid) << c.answer;
    }
}

class CategorySearchTest : public ::testing::Test {
protected:
    CategorySearchTest() { m_hosts.set(HostKey::CategorySearch, m_market.origin()); }

    // The mapping of an offer of that category and title whose page names its category
    // `pageName` (from the data layout's leafCategoryName).
    std::string mapOffer(std::string_view sourceCatId, std::string_view title,
                         std::string pageName = {}) {
        DetailPageValues values;
        values.homes.categoryName = pageName.empty() ? "" : "leafCategoryName";
        values.categoryName = std::move(pageName);
        return mapCategory(offerCategoryName(sourceCatId, values, m_table).name, title, m_hosts);
    }

    test::FakeMarketplace m_market;
    Hosts m_hosts;
    CategoryTable m_table = CategoryTable::fromGbk(
        test::toGbk("1031910,狗狗罐头、零食\r\n1031911,口袋巾\r\n1031912,湿粮%"));
};

TEST_F(CategorySearchTest, SearchesInOrderUntilOneGivesAnId) {
    test::serveCategorySearch(m_market, {{"狗狗罐头", "50006"}, {"口袋巾", "50007"}});

    EXPECT_EQ(mapOffer("1031910", "鸡肉罐头100%"), "50006");
    EXPECT_EQ(test::searchedKeywords(m_market),
              (Keywords{"鸡肉罐头100狗狗罐头、零食", "狗狗罐头、零食", "狗狗罐头"}));
    const auto requests = m_market.requestsTo(test::kCategorySearchPath);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].query,
              "isB2CSeller=false&is3CSeller=false&isSynergicSeller=false&isAliMall=false"
              "&isFinancingSeller=false&_input_charset=gb2312&keyword=" +
                  encodeKeyword("鸡肉罐头100狗狗罐头、零食"));

    m_market.clearRequests();
    EXPECT_EQ(mapOffer("1031911", "方巾"), "50007");
    EXPECT_EQ(test::searchedKeywords(m_market), (Keywords{"方巾口袋巾", "口袋巾"}));
}

TEST_F(CategorySearchTest, NothingFoundLeavesTheIdEmptyAndNoKeywordIsEmpty) {
    test::serveCategorySearch(m_market, {{"湿粮%", "50008x"}});

    // The name keeps its "%" in the second search; an answer that is no id counts as none.
    // The name has no "、", so the third keyword is empty and not searched.
    EXPECT_EQ(mapOffer("1031912", "猫粮"), "");
    EXPECT_EQ(test::searchedKeywords(m_market), (Keywords{"猫粮湿粮", "湿粮%"}));

    // A source category that is not an id, or not in the table, and a page without a name:
    // the title alone.
    for (const char* id : {"1031912'", "50000001", ""}) {
        m_market.clearRequests();
        EXPECT_EQ(mapOffer(id, "猫粮"), "") << id;
        EXPECT_EQ(test::searchedKeywords(m_market), (Keywords{"猫粮"})) << id;
    }
    // Nothing at all to search for: no request.
    m_market.clearRequests();
    EXPECT_EQ(mapOffer("", ""), "");
    EXPECT_TRUE(m_market.requestsTo(test::kCategorySearchPath).empty());
}

TEST_F(CategorySearchTest, ThePagesNameServesWhenTheTableHasNoRow) {
    test::serveCategorySearch(m_market, {{"干枣", "50010"}});

    EXPECT_EQ(mapOffer("125068008", "和田大枣", "干枣、蜜饯"), "50010");
    EXPECT_EQ(test::searchedKeywords(m_market),
              (Keywords{"和田大枣干枣、蜜饯", "干枣、蜜饯", "干枣"}));

    // The table's row wins over the page's name.
    m_market.clearRequests();
    mapOffer("1031911", "方巾", "手帕");
    EXPECT_EQ(test::searchedKeywords(m_market), (Keywords{"方巾口袋巾", "口袋巾"}));

    DetailPageValues values;
    values.categoryName = "干枣";
    values.homes.categoryName = "leafCategoryName";
    EXPECT_EQ(offerCategoryName("125068008", values, m_table).home, "leafCategoryName");
    EXPECT_EQ(offerCategoryName("1031911", values, m_table).home, kCategoryTableHome);
    EXPECT_EQ(offerCategoryName("1031911'", values, m_table).name, "干枣");
}

}  // namespace
}  // namespace quobix
