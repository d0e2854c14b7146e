#include "harvest/price/price_adjustment.h"

#include <gtest/gtest.h>

#include <string>

#include "price_adjustment_options.h"

namespace quobix {
namespace {

using test::priceAdjustment;

TEST(AdjustPrice, OperatorsAndRounding) {
    constexpr const char* kYuan = "元以下四舍五入";
    struct Case {
        const char* op;
        double operand;
        const char* rounding;
        std::string price;
        std::string expected;
    };
    const Case cases[] = {
        {"乘", 1.2, kYuan, "10.4", "12"},   // 12.48 rounds down
        {"乘", 1.2, kYuan, "10.45", "13"},  // 12.54 rounds up
        {"乘", 1.2, "", "10.45", "12.54"},  // any other rounding text: cents
        {"乘", 1.2, "整数", "10.45", "12.54"},
        {"除", 3, "", "10", "3.33"},
        {"除", 3, "", "0.015", "0.01"},  // 0.005, one binary step below the half
        {"", 2, "", "10", "5"},          // an unknown operator divides
        {"加", 0, "", "12.50", "12.5"},  // written back as a number
        {"加", 5, "", "", "5"},          // no number counts as 0
        {"加", 5, "", "abc", "5"},
        {"减", 3, kYuan, "0.5", "-3"},    // half away from zero below 0 too
        {"减", 0.001, "", "0", "0"},      // not "-0"
        {"乘", 1, "", "1e999", "0"},      // a page figure beyond a double is no price
        {"乘", 1e300, "", "1e300", "0"},  // overflow: no "inf"
        {"除", 0, "", "10", "0"},         // refused by the wizard; still never "inf"
        {"除", 0, "", "0", "0"},          // never "nan"
        {"乘", 1, "", "12345678901234567", "1.234567890123e+16"},  // 13 significant digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(adjustPrice(c.price, priceAdjustment(c.op, c.operand, c.rounding)), c.expected)
            << c.op << " " << c.operand << " '" << c.rounding << "' " << c.price;
    }
}

TEST(AdjustPrice, DisabledKeepsThePageText) {
    WizardOptions wizard = priceAdjustment("乘", 2, "");
    wizard.priceAdjustment = false;
    for (const std::string price : {"12.50", "", "abc"}) {
        EXPECT_EQ(adjustPrice(price, wizard), price);
    }
}

}  // namespace
}  // namespace quobix
