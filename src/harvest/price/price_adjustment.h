#pragma once
// The wizard's Price adjustment applied to one page price.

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

}  // namespace quobix
