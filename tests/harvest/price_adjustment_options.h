#pragma once
// Wizard options that ask for a price adjustment, for the suites that check prices.

#include "shell/wizard_options.h"

namespace quobix::test {

inline WizardOptions priceAdjustment(PriceOperation operation, double operand,
                                     PriceRounding rounding = PriceRounding::Cents) {
    WizardOptions wizard;
    wizard.priceAdjustment = true;
    wizard.priceRule = PriceRule{operation, operand, rounding};
    return wizard;
}

}  // namespace quobix::test
