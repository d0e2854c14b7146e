#pragma once
// Price rules as a seller types them, taken and refused, each with what comes of it: the
// one table that the core's reading, the desktop wizard and the command line all answer.

#include <string>
#include <utility>
#include <vector>

#include "shell/price_rule.h"

namespace quobix::test {

struct PriceRuleCase {
    PriceOperation operation;
    std::string number;  // the number box, or what follows the operator on the command line
    // Taken: the empty text. Refused: the whole message.
    std::string refusal;
    double operand = 0;       // taken: the number read
    std::string priceOf1200;  // taken: what the rule makes of the page price 12.00
};

inline const std::vector<PriceRuleCase>& priceRuleCases() {
    using Op = PriceOperation;
    const auto refused = [](Op operation, std::string number, std::string message) {
        return PriceRuleCase{operation, std::move(number), std::move(message), 0, ""};
    };
    static const std::vector<PriceRuleCase> cases{
        {Op::Multiply, "1.2", "", 1.2, "14.4"},
        {Op::Multiply, "１．５", "", 1.5, "18"},  // full-width digits and point
        {Op::Add, " 5　", "", 5, "17"},           // spaces round it, a full-width one too
        {Op::Divide, ".5", "", 0.5, "24"},
        {Op::Subtract, "3.", "", 3, "9"},
        {Op::Add, "0", "", 0, "12"},  // 0 does nothing, but is no mistake for 加
        {Op::Divide, "3", "", 3, "4"},
        refused(Op::Multiply, "", "选择调整价格后，加减乘除后的空格不能为空！"),
        refused(Op::Multiply, "abc",
                "调整价格的数“abc”带有字母：只能填数字和最多一个小数点，如 1.2"),
        refused(Op::Multiply, "-1",
                "调整价格的数“-1”带有正负号：只能填数字和最多一个小数点，如 1.2"),
        refused(Op::Multiply, "1.2.3",
                "调整价格的数“1.2.3”有不止一个小数点：只能填数字和最多一个小数点，如 1.2"),
        refused(Op::Multiply, "1,2",
                "调整价格的数“1,2”带有逗号：只能填数字和最多一个小数点，如 1.2"),
        refused(Op::Multiply, "1，2",
                "调整价格的数“1，2”带有逗号：只能填数字和最多一个小数点，如 1.2"),
        refused(Op::Add, "1e20",
                "调整价格的数“1e20”是科学计数法：只能填数字和最多一个小数点，如 1.2"),
        refused(
            Op::Multiply, "1.2元",
            "调整价格的数“1.2元”带有数字和小数点以外的字符：只能填数字和最多一个小数点，如 1.2"),
        refused(Op::Multiply, ".", "调整价格的数“.”没有数字：只能填数字和最多一个小数点，如 1.2"),
        refused(Op::Multiply, "0", "选择调整价格后，乘数不能为0：乘以0后所有价格都是0！"),
        refused(Op::Divide, "0.00", "选择调整价格后，除数不能为0！"),
        refused(Op::Add, "100000000",
                "选择调整价格后，加上的数不能达到1亿：调整后的价格都会超过1亿元！"),
        refused(Op::Add, "1" + std::string(400, '0'),
                "选择调整价格后，加上的数不能达到1亿：调整后的价格都会超过1亿元！"),
        refused(Op::Subtract, "100000000",
                "选择调整价格后，减去的数不能达到1亿：调整后的价格都会小于0！"),
        refused(Op::Multiply, "100000000",
                "选择调整价格后，乘数不能达到1亿：1元的价格乘以它就超过1亿元！"),
        refused(Op::Divide, "0.00000001", "选择调整价格后，除数太小：1元的价格除以它就超过1亿元！"),
    };
    return cases;
}

// The case as the command line's --price writes it: the operator, a space, the number.
inline std::string priceRuleLine(const PriceRuleCase& c) {
    return std::string(priceOperationText(c.operation)) + " " + c.number;
}

}  // namespace quobix::test
