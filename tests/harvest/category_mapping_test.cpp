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

    test::FakeMarketplace m_market;
    Hosts m_hosts;
    CategoryTable m_table = CategoryTable::fromGbk(
        test::toGbk("1031910,狗狗罐头、零食\r\n1031911,口袋巾\r\n1031912,湿粮%"));
};

TEST_F(CategorySearchTest, SearchesInOrderUntilOneGivesAnId) {
    test::serveCategorySearch(m_market, {{"狗狗罐头", "50006"}, {"口袋巾", "50007"}});

    EXPECT_EQ(mapCategory("1031910", "鸡肉罐头100%", m_table, m_hosts), "50006");
    EXPECT_EQ(test::searchedKeywords(m_market),
              (Keywords{"鸡肉罐头100狗狗罐头、零食", "狗狗罐头、零食", "狗狗罐头"}));
    const auto requests = m_market.requestsTo(test::kCategorySearchPath);
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].query,
              "isB2CSeller=false&is3CSeller=false&isSynergicSeller=false&isAliMall=false"
              "&isFinancingSeller=false&_input_charset=gb2312&keyword=" +
                  encodeKeyword("鸡肉罐头100狗狗罐头、零食"));

    m_market.clearRequests();
    EXPECT_EQ(mapCategory("1031911", "方巾", m_table, m_hosts), "50007");
    EXPECT_EQ(test::searchedKeywords(m_market), (Keywords{"方巾口袋巾", "口袋巾"}));
}

TEST_F(CategorySearchTest, NothingFoundLeavesTheIdEmpty) {
    test::serveCategorySearch(m_market, {{"湿粮%", "50008x"}});

    // The name keeps its "%" in the second search; an answer that is no id counts as none.
    EXPECT_EQ(mapCategory("1031912", "猫粮", m_table, m_hosts), "");
    EXPECT_EQ(test::searchedKeywords(m_market), (Keywords{"猫粮湿粮", "湿粮%", ""}));

    // A source category that is not an id has no name: the title alone, then empty keywords.
    m_market.clearRequests();
    EXPECT_EQ(mapCategory("1031912'", "猫粮", m_table, m_hosts), "");
    EXPECT_EQ(test::searchedKeywords(m_market), (Keywords{"猫粮", "", ""}));
}

}  // namespace
}  // namespace quobix
