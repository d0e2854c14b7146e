// Whole runs over offers with variants: the SKU columns of both package kinds, from pages the
// fake marketplace serves, with the wizard's Price adjustment.

#include <gtest/gtest.h>

#include <filesystem>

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

// A valid rule that leaves one item no price fails that item, with the reason in the
// summary's failure list (and in its row's state, which the same reason reaches), and writes
// no row for it; the run goes on with the others.
TEST_F(SalePropertiesRunTest, ARuleThatLeavesAnItemNoPriceFailsThatItemAlone) {
    struct Case {
        const char* name;
        PriceOperation operation;
        const char* number;
        const char* pagePrice;  // the fixture's first variant price, as the page writes it
        const char* reason;     // "": the item goes into the package
    };
    const Case cases[] = {
        {"valid rule", PriceOperation::Multiply, "1.2", "10.40", ""},
        {"减 over the price", PriceOperation::Subtract, "11", "10.40",
         "调整后的价格不是正数：10.40 元 → -0.6 元（减 11）"},
        {"减 to exactly 0", PriceOperation::Subtract, "10.4", "10.40",
         "调整后的价格不是正数：10.40 元 → 0 元（减 10.4）"},
        {"乘 past the ceiling", PriceOperation::Multiply, "9", "99999999.00",
         "调整后的价格超出上限：99999999.00 元 → 899999991 元（乘 9）"},
        {"no page price", PriceOperation::Subtract, "5", "",
         "调整后的价格不是正数：0 元 → -5 元（减 5）"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        FakeResponse page;
        page.body = replaceAll(readFixture("detail/taobao_sku.html"), "discountPrice\":\"10.40\"",
                               std::string("discountPrice\":\"") + test.pagePrice + "\"");
        m_market.serve("/offer/100001.html", page);
        FakeResponse dearer;
        dearer.body = replaceAll(readFixture("detail/taobao_sku.html"), "\"1", "\"3");
        m_market.serve("/offer/100002.html", dearer);
        m_list.clear();
        m_list.append(itemRows({"100001", "100002"}));
        std::filesystem::remove(m_package);
        session().choosePackageFile(m_package.string());
        m_dialogs.wizardPage.priceAdjustment = true;
        m_dialogs.wizardPage.operation = test.operation;
        m_dialogs.wizardPage.numberText = test.number;

        runToEnd();

        const std::vector<std::string> rows = packageRows(m_package);
        const RunSummary summary = m_events.summaries().back();
        if (*test.reason == '\0') {
            EXPECT_EQ(rows.size(), 2U);
            EXPECT_TRUE(summary.failed.empty());
            continue;
        }
        ASSERT_EQ(rows.size(), 1U) << "the other item goes on";
        EXPECT_NE(rows[0].find(",100002,"), std::string::npos) << rows[0];
        ASSERT_EQ(summary.failed.size(), 1U);
        EXPECT_EQ(summary.failed[0].offerId, "100001");
        EXPECT_EQ(summary.failed[0].reason, test.reason);
        // Its row stays in the list for another run.
        ASSERT_EQ(m_list.rows().size(), 1U);
        EXPECT_EQ(m_list.row(0).id, "100001");
    }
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
