// Whole runs over offers with variants: the SKU columns of both package kinds, from pages the
// fake marketplace serves, with the wizard's Price adjustment.

#include <gtest/gtest.h>

#include "run_fixture.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix::test {
namespace {

using SalePropertiesRunTest = RunTest;

TEST_F(SalePropertiesRunTest, TaobaoRowCarriesTheAdjustedSkuListAndPrice) {
    serveFixture(m_market, "100001", "taobao_sku.html");
    m_list.append(itemRows({"100001"}));
    m_dialogs.wizardPage.priceAdjustment = true;
    m_dialogs.wizardPage.operation = PriceOperation::Multiply;
    m_dialogs.wizardPage.numberText = "1.2";
    m_dialogs.wizardPage.rounding = PriceRounding::Yuan;

    runToEnd();

    const std::vector<std::string> rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string> fields = csvFields(rows[0]);
    ASSERT_EQ(fields.size(), 49U) << rows[0];
    EXPECT_EQ(fields[0], "纯棉圆领卫衣");
    // Page prices 10.40, 10.45 and 12.00 times 1.2, to whole yuan; the last variant first.
    // No Taobao category is found, so no value is a sale value of one: attribute matching
    // takes every value out.
    EXPECT_EQ(fields[30], "14:0::13:80::12:120::");  // skuProps
    EXPECT_EQ(fields[7], "14");                      // price
}

TEST_F(SalePropertiesRunTest, AlibabaRowCarriesTheSkuArrayAndPictures) {
    ASSERT_NO_FATAL_FAILURE(useAlibabaKindFromSettings());
    serveFixture(m_market, "100001", "alibaba_sku.html");
    m_list.append(itemRows({"100001"}));

    runToEnd();

    const std::vector<std::vector<std::string>> rows = alibabaRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string>& fields = rows[0];
    ASSERT_EQ(fields.size(), 25U);
    EXPECT_EQ(fields[1], "\"休闲帆布鞋\"");
    // The posting form defines nothing here (the fake has no answer for it), so no value
    // gets a feature id.
    EXPECT_EQ(fields[11],
              R"("[{""specAttributes"":{"""":""红色"","""":""XL""},""amountOnSale"":100,)"
              R"(""discountPrice"":""12.50"",""saleCount"":0},)"
              R"({""specAttributes"":{"""":""蓝色"","""":""XL""},""amountOnSale"":60,)"
              R"(""discountPrice"":""12.50"",""saleCount"":0}]")");
    EXPECT_EQ(fields[12], R"("{"""":[{""蓝色"":""img/ibank/2017/blue.jpg""},)"
                          R"({""红色"":""img/ibank/2017/red.jpg""},]}")");
}

}  // namespace
}  // namespace quobix::test
