/*
 * Supplies the price wizard's example: a sample price, and the text showing it before and after
 * the page's rule.
 */
#include "session/price_example.h"

#include <variant>

#include "harvest/price/price_adjustment.h"
#include "text/strings.h"

namespace quobix {

std::string examplePrice(const ItemList& list) {
    if (list.rowCount() > 0) {
        std::string price = trim(list.cell(0, ItemColumn::Price));
        if (readNumber(price) > 0) {
            // The trimmed text is returned, not the parsed number, so the example shows the price
            // as the list writes it.
            return price;
        }
    }
    return kExamplePrice;
}

std::string priceRuleExample(const WizardPage& page, std::string_view price) {
    if (!page.priceAdjustment) {
        return {};
    }
    const auto confirmed = confirmWizard(page, WizardOptions{});
    const auto* options = std::get_if<WizardOptions>(&confirmed);
    // The result is a variant, and without WizardOptions in it there is no accepted rule to apply.
    if (options == nullptr) {
        return {};
    }
    const std::string rounding = page.rounding == PriceRounding::Yuan
                                     ? std::string(priceRoundingText(PriceRounding::Yuan))
                                     : std::string(kCentsRoundingWord);
    return "例：" + std::string(price) + " 元 → " + adjustPrice(price, *options) + " 元（" +
           rounding + "）";
}

}  // namespace quobix
