/*
 * Checks how price rules are made from text, refused, and written out again for the seller. A
 * shared table of cases goes through both ways in, the operator with a separate number and the
 * single line, so the two must accept the same rules and refuse the others in the same words.
 * Rules built directly as values go to priceRuleRefusal, which returns nothing for a usable one.
 * The last test closes the circle: text made from an operand must read back as the identical
 * double.
 */
#include "shell/price_rule.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/price_rule_cases.h"

namespace quobix {
namespace {

TEST(PriceRule, TakesPlainDecimalsAndSaysWhatIsWrongWithTheRest) {
    for (const test::PriceRuleCase& c : test::priceRuleCases()) {
        SCOPED_TRACE(test::priceRuleLine(c));
        // The number box beside the operator list, and the same rule written on one line.
        const Result<PriceRule> fromBox = priceRuleOf(c.operation, c.number, PriceRounding::Yuan);
        const Result<PriceRule> fromLine =
            priceRuleOfLine(test::priceRuleLine(c), PriceRounding::Yuan);
        // Pointers keep the braced list from copying the two results. That is why the rule itself
        // needs two dereferences below, one for the pointer and one for the result.
        for (const Result<PriceRule>* rule : {&fromBox, &fromLine}) {
            if (c.refusal.empty()) {
                ASSERT_TRUE(*rule) << rule->failure().message;
                EXPECT_EQ(**rule, (PriceRule{c.operation, c.operand, PriceRounding::Yuan}));
            } else {
                ASSERT_FALSE(*rule);
                EXPECT_EQ(rule->failure().message, c.refusal);
            }
        }
    }
}

TEST(PriceRule, ALineNeedsAnOperatorFirst) {
    // The line starts with a full-width space, ends with a plain one and has none between operator
    // and number; all three must be accepted.
    const Result<PriceRule> glued = priceRuleOfLine("　乘1.2 ", PriceRounding::Cents);
    ASSERT_TRUE(glued) << glued.failure().message;
    EXPECT_EQ(*glued, (PriceRule{PriceOperation::Multiply, 1.2, PriceRounding::Cents}));
    for (const char* line : {"1.2", "x 1.2", "", "1.2 乘"}) {
        const Result<PriceRule> rule = priceRuleOfLine(line, PriceRounding::Cents);
        ASSERT_FALSE(rule) << line;
        EXPECT_EQ(rule.failure().message,
                  std::string("调整价格须为运算符 加、减、乘 或 除 加一个数，"
                              "如“乘 1.2”；不是“") +
                      line + "”");
    }
}

// Rules that were never typed (read from a stored file) meet the same checks.
TEST(PriceRule, TypedRulesOutsideThePricesAreRefused) {
    EXPECT_EQ(priceRuleRefusal({PriceOperation::Multiply, -1}),
              "选择调整价格后，加减乘除后的数不能为负数！");
    EXPECT_EQ(priceRuleRefusal({PriceOperation::Divide, std::numeric_limits<double>::infinity()}),
              "选择调整价格后，除数太大：所有价格除以它后都是0！");
    // Dividing by this multiplies a price by ten million, yet the rule itself is accepted. Only
    // the infinite divisor, which turns each price into 0, is refused above.
    EXPECT_EQ(priceRuleRefusal({PriceOperation::Divide, 0.0000001}), std::nullopt);
    EXPECT_EQ(priceRuleRefusal({PriceOperation::Subtract, 99999999.99}), std::nullopt);
}

TEST(PriceRule, TheSellersWordsNeverUseAnExponent) {
    EXPECT_EQ(priceRuleText({PriceOperation::Multiply, 1.2, PriceRounding::Yuan}),
              "乘 1.2 元以下四舍五入");
    EXPECT_EQ(priceRuleText({PriceOperation::Add, 1000000}), "加 1000000");
    EXPECT_EQ(priceRuleText({PriceOperation::Divide, 0.00001}), "除 0.00001");
    // What the wizard shows it reads back as the same rule.
    for (const double operand : {0.1, 1e-7, 12345678.9, 0.30000000000000004}) {
        const Result<PriceRule> again =
            priceRuleOf(PriceOperation::Add, plainOperandText(operand), PriceRounding::Cents);
        ASSERT_TRUE(again) << operand;
        // Exact equality is meant. 0.30000000000000004 is a different double from 0.3, so text cut
        // to fewer digits would come back as another rule.
        EXPECT_EQ(again->operand, operand);
    }
}

}  // namespace
}  // namespace quobix
