#include "harvest/price/price_adjustment.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "shell/price_rule.h"
#include "text/strings.h"

namespace quobix {
namespace {

// Added before rounding, so that a price one binary step below a half (0.005 * 100 is
// 0.49999... in a double) still rounds up as its decimal text says.
constexpr double kRoundingNudge = 1e-12;

std::string formatPrice(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.13g", value);
    return text;
}

double combine(double price, const PriceRule& rule) {
    switch (rule.operation) {
        case PriceOperation::Add:
            return price + rule.operand;
        case PriceOperation::Subtract:
            return price - rule.operand;
        case PriceOperation::Multiply:
            return price * rule.operand;
        case PriceOperation::Divide:
            break;
    }
    return price / rule.operand;
}

double roundHalfAwayFromZero(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    const double magnitude = std::fabs(value) * scale + kRoundingNudge;
    double whole = std::floor(magnitude);
    if (magnitude - whole >= 0.5) {
        whole += 1;
    }
    // A negative price that rounds to nothing is 0, not "-0".
    if (whole == 0) {
        return 0;
    }
    return std::copysign(whole / scale, value);
}

}  // namespace

std::string adjustPrice(std::string_view price, const WizardOptions& wizard) {
    const std::optional<PriceRule> rule = wizard.priceRuleInForce();
    if (!rule) {
        return std::string(price);
    }
    double number = readNumber(price);
    if (!std::isfinite(number)) {
        number = 0;  // a page figure beyond the range of a number is no price either
    }
    const double combined = combine(number, *rule);
    if (!std::isfinite(combined)) {
        return "0";
    }
    // The result goes through its 13-digit text first, so that rounding starts from the
    // figure as written (10.45 * 1.2 is 12.54, not 12.540000000000001).
    const int decimals = rule->rounding == PriceRounding::Yuan ? 0 : 2;
    const double rounded = roundHalfAwayFromZero(readNumber(formatPrice(combined)), decimals);
    return std::isfinite(rounded) ? formatPrice(rounded) : "0";
}

std::optional<std::string> adjustedPriceRefusal(std::string_view pagePrice,
                                                std::string_view adjusted,
                                                const WizardOptions& wizard) {
    const std::optional<PriceRule> rule = wizard.priceRuleInForce();
    if (!rule) {
        return std::nullopt;
    }
    const double result = readNumber(adjusted);
    const char* problem = nullptr;
    if (!(result > 0)) {
        problem = kAdjustedPriceNotPositive;
    } else if (!(result < kPriceCeiling)) {
        problem = kAdjustedPriceTooLarge;
    } else {
        return std::nullopt;
    }
    // A page without a price took 0 into the rule.
    const std::string_view from = pagePrice.empty() ? std::string_view("0") : pagePrice;
    return std::string(problem) + std::string(from) + " 元 → " + std::string(adjusted) + " 元（" +
           priceRuleText(*rule) + "）";
}

}  // namespace quobix
