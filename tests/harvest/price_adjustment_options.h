#pragma once
// Wizard options that ask for a price adjustment, for the suites that check prices.

#include "shell/wizard_options.h"

namespace quobix::test {

inline WizardOptions priceAdjustment(const char* op, double operand, const char* rounding) {
    WizardOptions wizard;
    wizard.priceAdjustment = true;
    wizard.priceOperator = op;
    wizard.priceOperand = operand;
    wizard.priceRounding = rounding;
    return wizard;
}

}  // namespace quobix::test
