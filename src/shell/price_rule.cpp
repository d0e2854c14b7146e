#include "shell/price_rule.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "text/strings.h"

namespace quobix {
namespace {

constexpr std::array<const char*, 4> kOperationTexts{"加", "减", "乘", "除"};
constexpr std::array<const char*, 2> kRoundingTexts{"", "元以下四舍五入"};

// The full-width forms a Chinese keyboard types: U+FF0B "＋", U+FF0C "，", U+FF0D "－",
// U+FF0E "．" and U+FF10 to U+FF19 "０" to "９", all UTF-8 "\xEF\xBC" and one byte more.
constexpr unsigned char kFullWidthLead1 = 0xEF;
constexpr unsigned char kFullWidthLead2 = 0xBC;
constexpr unsigned char kFullWidthPlus = 0x8B;
constexpr unsigned char kFullWidthDigitZero = 0x90;

// The number text with every full-width character of the ASCII range in its plain form;
// any other character that is not ASCII becomes '?' (a character no number holds).
std::string plainForms(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out += text[i];
            continue;
        }
        if (byte == kFullWidthLead1 && i + 2 < text.size() &&
            static_cast<unsigned char>(text[i + 1]) == kFullWidthLead2) {
            const auto last = static_cast<unsigned char>(text[i + 2]);
            if (last >= kFullWidthPlus && last <= kFullWidthDigitZero + 9) {
                out += static_cast<char>('+' + (last - kFullWidthPlus));
                i += 2;
                continue;
            }
        }
        // The rest of a multi-byte character: its continuation bytes.
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            ++i;
        }
        out += '?';
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "1e20", "2E-3": digits, an exponent mark, an optional sign and digits.
bool isExponentForm(std::string_view text) {
    const std::size_t mark = text.find_first_of("eE");
    if (mark == 0 || mark == std::string_view::npos || !isDigit(text[mark - 1])) {
        return false;
    }
    std::string_view exponent = text.substr(mark + 1);
    if (!exponent.empty() && (exponent.front() == '+' || exponent.front() == '-')) {
        exponent.remove_prefix(1);
    }
    if (exponent.empty()) {
        return false;
    }
    for (const char c : exponent) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return true;
}

// What keeps a plain-form text from being a plain decimal; empty when it is one.
std::string_view plainDecimalFault(std::string_view text) {
    if (isExponentForm(text)) {
        return "是科学计数法";
    }
    bool point = false;
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isDigit(c)) {
            digit = true;
        } else if (c == '.') {
            if (point) {
                return "有不止一个小数点";
            }
            point = true;
        } else if ((c == '+' || c == '-') && i == 0) {
            return "带有正负号";
        } else if (c == ',') {
            return "带有逗号";
        } else if (isLetter(c)) {
            return "带有字母";
        } else {
            return "带有数字和小数点以外的字符";
        }
    }
    return digit ? std::string_view() : "没有数字";
}

// A plain decimal as a number: one too large for a double is infinite, one too small 0.
double plainDecimalValue(std::string_view text) {
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec == std::errc::result_out_of_range) {
        const std::string_view whole = text.substr(0, text.find('.'));
        return whole.find_first_not_of('0') == std::string_view::npos
                   ? 0.0
                   : std::numeric_limits<double>::infinity();
    }
    return value;
}

Failure invalid(std::string message) {
    return Failure{FailureKind::Invalid, std::move(message)};
}

}  // namespace

std::string_view priceOperationText(PriceOperation operation) {
    return kOperationTexts[static_cast<std::size_t>(operation)];
}

std::string_view priceRoundingText(PriceRounding rounding) {
    return kRoundingTexts[static_cast<std::size_t>(rounding)];
}

std::optional<PriceOperation> priceOperationOfText(std::string_view text) {
    for (const PriceOperation operation : kPriceOperations) {
        if (text == priceOperationText(operation)) {
            return operation;
        }
    }
    return std::nullopt;
}

std::optional<PriceRounding> priceRoundingOfText(std::string_view text) {
    for (const PriceRounding rounding : kPriceRoundings) {
        if (text == priceRoundingText(rounding)) {
            return rounding;
        }
    }
    return std::nullopt;
}

Result<PriceRule> priceRuleOf(PriceOperation operation, std::string_view number,
                              PriceRounding rounding) {
    const std::string shown = trim(number);
    if (shown.empty()) {
        return invalid(kMessagePriceOperandMissing);
    }
    const std::string plain = plainForms(shown);
    if (const std::string_view fault = plainDecimalFault(plain); !fault.empty()) {
        return invalid("调整价格的数“" + shown + "”" + std::string(fault) +
                       "：只能填数字和最多一个小数点，如 1.2");
    }
    const PriceRule rule{operation, plainDecimalValue(plain), rounding};
    if (std::optional<std::string> refusal = priceRuleRefusal(rule)) {
        return invalid(std::move(*refusal));
    }
    return rule;
}

Result<PriceRule> priceRuleOfLine(std::string_view line, PriceRounding rounding) {
    const std::string text = trim(line);
    for (const PriceOperation operation : kPriceOperations) {
        if (startsWith(text, priceOperationText(operation))) {
            return priceRuleOf(operation,
                               std::string_view(text).substr(priceOperationText(operation).size()),
                               rounding);
        }
    }
    return invalid("调整价格须为运算符 加、减、乘 或 除 加一个数，如“乘 1.2”；不是“" + text + "”");
}

std::optional<std::string> priceRuleRefusal(const PriceRule& rule) {
    const double operand = rule.operand;
    if (std::isnan(operand) || operand < 0) {
        return "选择调整价格后，加减乘除后的数不能为负数！";
    }
    switch (rule.operation) {
        case PriceOperation::Add:
            if (operand >= kPriceCeiling) {
                return "选择调整价格后，加上的数不能达到1亿：调整后的价格都会超过1亿元！";
            }
            break;
        case PriceOperation::Subtract:
            if (operand >= kPriceCeiling) {
                return "选择调整价格后，减去的数不能达到1亿：调整后的价格都会小于0！";
            }
            break;
        case PriceOperation::Multiply:
            if (operand == 0) {
                return kMessagePriceFactorZero;
            }
            if (operand >= kPriceCeiling) {
                return "选择调整价格后，乘数不能达到1亿：1元的价格乘以它就超过1亿元！";
            }
            break;
        case PriceOperation::Divide:
            if (operand == 0) {
                return kMessagePriceDivisionByZero;
            }
            if (std::isinf(operand)) {
                return "选择调整价格后，除数太大：所有价格除以它后都是0！";
            }
            if (1.0 / operand >= kPriceCeiling) {
                return "选择调整价格后，除数太小：1元的价格除以它就超过1亿元！";
            }
            break;
    }
    return std::nullopt;
}

std::string plainOperandText(double operand) {
    // The widest double written in full: 309 digits before the point, the shortest
    // round-trip digits after it.
    char buffer[400];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, operand, std::chars_format::fixed);
    return written.ec == std::errc() ? std::string(buffer, written.ptr) : std::string();
}

std::string priceRuleText(const PriceRule& rule) {
    std::string text(priceOperationText(rule.operation));
    text += " " + plainOperandText(rule.operand);
    if (rule.rounding == PriceRounding::Yuan) {
        text += " " + std::string(priceRoundingText(rule.rounding));
    }
    return text;
}

}  // namespace quobix
