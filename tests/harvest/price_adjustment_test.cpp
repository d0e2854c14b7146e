#include "harvest/price/price_adjustment.h"

#include <gtest/gtest.h>

#include <string>

#include "price_adjustment_options.h"

namespace quobix {
namespace {

using test::priceAdjustment;

TEST(AdjustPrice, OperatorsAndRounding) {
    constexpr PriceOperation kAdd = PriceOperation::Add;
    constexpr PriceOperation kSubtract = PriceOperation::Subtract;
    constexpr PriceOperation kMultiply = PriceOperation::Multiply;
    constexpr PriceOperation kDivide = PriceOperation::Divide;
    constexpr PriceRounding kYuan = PriceRounding::Yuan;
    constexpr PriceRounding kCents = PriceRounding::Cents;
    struct Case {
        PriceOperation operation;
        double operand;
        PriceRounding rounding;
        std::string price;
        std::string expected;
    };
    const Case cases[] = {
        {kMultiply, 1.2, kYuan, "10.4", "12"},   // 12.48 rounds down
        {kMultiply, 1.2, kYuan, "10.45", "13"},  // 12.54 rounds up
        {kMultiply, 1.2, kCents, "10.45", "12.54"},
        {kDivide, 3, kCents, "10", "3.33"},
        {kDivide, 3, kCents, "0.015", "0.01"},  // 0.005, one binary step below the half
        {kAdd, 0, kCents, "12.50", "12.5"},     // written back as a number
        {kAdd, 5, kCents, "", "5"},             // no number counts as 0
        {kAdd, 5, kCents, "abc", "5"},
        {kSubtract, 3, kYuan, "0.5", "-3"},        // half away from zero below 0 too
        {kSubtract, 0.001, kCents, "0", "0"},      // not "-0"
        {kMultiply, 1, kCents, "1e999", "0"},      // a page figure beyond a double is no price
        {kMultiply, 1e300, kCents, "1e300", "0"},  // overflow: no "inf"
        {kDivide, 0, kCents, "10", "0"},           // no rule says so; still never "inf"
        {kDivide, 0, kCents, "0", "0"},            // never "nan"
        {kMultiply, 1, kCents, "12345678901234567", "1.234567890123e+16"},  // 13 digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adjustPrice(c.price, priceAdjustment(c.operation, c.operand, c.rounding)),
                  c.expected)
            << priceRuleText({c.operation, c.operand, c.rounding}) << " " << c.price;
    }
}

TEST(AdjustPrice, DisabledKeepsThePageText) {
    WizardOptions wizard = priceAdjustment(PriceOperation::Multiply, 2);
    wizard.priceAdjustment = false;
    for (const std::string price : {"12.50", "", "abc"}) {
        EXPECT_EQ(adjustPrice(price, wizard), price);
    }
}

}  // namespace
}  // namespace quobix
