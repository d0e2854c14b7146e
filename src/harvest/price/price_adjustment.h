#pragma once
// The wizard's Price adjustment applied to one page price.

#include <optional>
#include <string>
#include <string_view>

#include "shell/wizard_options.h"

namespace quobix {

// The price as the package writes it. Without a rule in force, the page's text unchanged
// (even when empty or not a number). With one: the text's leading number (0 when there is
// none) combined with the operand, written with "%.13g", read back, rounded half away from
// zero to whole yuan or to cents as the rule says, and written with "%.13g" again, so 12.50
// becomes "12.5" and 13.00 "13". A combination without a finite result (a page figure
// beyond a double) gives "0", the price of a text that is not a number: never "nan" or "inf".
std::string adjustPrice(std::string_view price, const WizardOptions& wizard);

// The beginnings of an item's failure reason when the rule leaves it no price.
inline constexpr const char* kAdjustedPriceNotPositive = "调整后的价格不是正数：";
inline constexpr const char* kAdjustedPriceTooLarge = "调整后的价格超出上限：";

// Why a price the wizard's rule adjusted cannot go into a row: the rule took it to 0 or below
// (a 减 larger than the price; a page without a price counts as 0), or to kPriceCeiling or
// beyond (乘 on a very large price). The seller's words, with the page price, the result and
// the rule: "调整后的价格不是正数：12 元 → -8 元（减 20）". std::nullopt when the price can go
// in, and always without a rule in force (page prices go in as the page writes them).
std::optional<std::string> adjustedPriceRefusal(std::string_view pagePrice,
                                                std::string_view adjusted,
                                                const WizardOptions& wizard);

}  // namespace quobix
