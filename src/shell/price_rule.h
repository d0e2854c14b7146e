#pragma once
// The Generation wizard's price rule ("调整价格"): what it does to every page price, as a
// typed value, and the one reading of the seller's texts into it. The desktop wizard and the
// command line both read a rule here, so both refuse the same texts with the same words.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quobix {

enum class PriceOperation { Add, Subtract, Multiply, Divide };
// Cents: two decimals; Yuan: "元以下四舍五入", whole yuan.
enum class PriceRounding { Cents, Yuan };

// The operator list's items and the rounding list's, in their order.
inline constexpr std::array<PriceOperation, 4> kPriceOperations{
    PriceOperation::Add, PriceOperation::Subtract, PriceOperation::Multiply,
    PriceOperation::Divide};
inline constexpr std::array<PriceRounding, 2> kPriceRoundings{PriceRounding::Cents,
                                                              PriceRounding::Yuan};

// What the lists show and the stored choices keep: "加", "减", "乘", "除"; "" and
// "元以下四舍五入".
std::string_view priceOperationText(PriceOperation operation);
std::string_view priceRoundingText(PriceRounding rounding);
// The item a text names; std::nullopt for a text that is none of them.
std::optional<PriceOperation> priceOperationOfText(std::string_view text);
std::optional<PriceRounding> priceRoundingOfText(std::string_view text);

struct PriceRule {
    PriceOperation operation = PriceOperation::Add;
    double operand = 0;
    PriceRounding rounding = PriceRounding::Cents;
    friend bool operator==(const PriceRule&, const PriceRule&) = default;
};

// No rule may take a price to this or beyond: one hundred million yuan is far above any
// wholesale offer, and a figure that large is a slip of the keyboard, not a price.
inline constexpr double kPriceCeiling = 1e8;

inline constexpr const char* kMessagePriceOperandMissing =
    "选择调整价格后，加减乘除后的空格不能为空！";
inline constexpr const char* kMessagePriceDivisionByZero = "选择调整价格后，除数不能为0！";
inline constexpr const char* kMessagePriceFactorZero =
    "选择调整价格后，乘数不能为0：乘以0后所有价格都是0！";

// The rule of the operator, the number box's text and the rounding. The number is a plain
// decimal: digits with at most one point, full-width digits and point read as their plain
// forms, spaces around it ignored; no sign, no exponent, no comma, no letters. Fails as
// Invalid with the seller's words for what is wrong (checkPriceRule's too).
Result<PriceRule> priceRuleOf(PriceOperation operation, std::string_view number,
                              PriceRounding rounding);
// A rule written on one line, the operator first: "乘 1.2", "乘1.2".
Result<PriceRule> priceRuleOfLine(std::string_view line, PriceRounding rounding);

// Why `rule` cannot be applied, in the seller's words: an operand that is negative or not
// finite, 0 for 乘 or 除, or one that takes even a small price past kPriceCeiling (加, 减 or
// 乘 a number of the ceiling or more, 除 by one so small that 1 yuan reaches it);
// std::nullopt when it can. Stored rules, read without the text checks, pass through it too.
std::optional<std::string> priceRuleRefusal(const PriceRule& rule);

// The operand as the seller reads and types it: the shortest plain decimal that reads back as
// the same number ("1.2", "0.00001"; never an exponent).
std::string plainOperandText(double operand);
// The rule in the seller's words: "乘 1.2", then " 元以下四舍五入" when it rounds to yuan.
std::string priceRuleText(const PriceRule& rule);

}  // namespace quobix
