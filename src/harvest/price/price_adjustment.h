#pragma once
// The wizard's Price adjustment applied to one page price.

#include <string>
#include <string_view>

#include "shell/wizard_options.h"

namespace quobix {

// The price as the package writes it. With the adjustment off, the page's text unchanged
// (even when empty or not a number). With it on: the text's leading number (0 when there is
// none) combined with the operand, written with "%.13g", read back, rounded half away from
// zero to whole yuan ("元以下四舍五入") or else to cents, and written with "%.13g" again, so
// 12.50 becomes "12.5" and 13.00 "13". A combination without a finite result (a division by
// 0, an overflow) gives "0", the price of a text that is not a number: never "nan" or "inf".
std::string adjustPrice(std::string_view price, const WizardOptions& wizard);

}  // namespace quobix
