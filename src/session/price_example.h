#pragma once
// The Generation wizard's live example of its price rule: what the rule on the page does to
// one price, the first row's price of the Item list when it has one, else a round figure.

#include <string>
#include <string_view>

#include "collect/item_list.h"
#include "shell/wizard_options.h"

namespace quobix {

// The price used when the list's first row has none (rows from single addresses).
inline constexpr const char* kExamplePrice = "100";
// What the rounding list's empty entry does, in words.
inline constexpr const char* kCentsRoundingWord = "保留两位小数";

// The first row's price when it is a price above 0, else kExamplePrice.
std::string examplePrice(const ItemList& list);

// "例：19.9 元 → 23.88 元（保留两位小数）" for the rule the page shows; "" while "调整价格" is
// not ticked or the page holds no rule the wizard takes (the refusal is shown instead).
std::string priceRuleExample(const WizardPage& page, std::string_view price);

}  // namespace quobix
