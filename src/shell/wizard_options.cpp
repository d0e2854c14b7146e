#include "shell/wizard_options.h"

#include <cmath>

#include "text/strings.h"

namespace quobix {
namespace {

UserMessage refusal(const char* text) {
    UserMessage message;
    message.text = text;
    message.isError = true;
    return message;
}

}  // namespace

PriceOperation priceOperationOf(std::string_view operatorText) {
    if (operatorText == kPriceOperators[0]) {
        return PriceOperation::Add;
    }
    if (operatorText == kPriceOperators[1]) {
        return PriceOperation::Subtract;
    }
    if (operatorText == kPriceOperators[2]) {
        return PriceOperation::Multiply;
    }
    return PriceOperation::Divide;
}

WizardPage wizardDesignState() {
    WizardPage page;
    page.operatorText = kPriceOperators.front();
    page.roundingText = kPriceRoundings.front();
    return page;
}

std::variant<WizardOptions, UserMessage> confirmWizard(const WizardPage& page,
                                                       const WizardOptions& previous) {
    WizardOptions options = previous;
    if (page.priceAdjustment) {
        if (page.numberText.empty()) {
            return refusal(kMessagePriceOperandMissing);
        }
        const double operand = readNumber(page.numberText);
        if (!std::isfinite(operand)) {
            return refusal(kMessagePriceOperandTooLarge);
        }
        if (operand == 0 && priceOperationOf(page.operatorText) == PriceOperation::Divide) {
            return refusal(kMessagePriceDivisionByZero);
        }
        options.priceOperator = page.operatorText;
        options.priceOperand = operand;
        options.priceRounding = page.roundingText;
    }
    options.priceAdjustment = page.priceAdjustment;
    options.removeBrandWords = page.removeBrandWords;
    options.swapPictures1And3 = page.swapPictures1And3;
    options.hiddenSourceLink = page.hiddenSourceLink;
    options.brandToOther = page.brandToOther;
    return options;
}

WizardOptions WizardState::options() const {
    std::lock_guard lock(m_mutex);
    return m_options;
}

std::optional<UserMessage> WizardState::confirm(const WizardPage& page) {
    std::lock_guard lock(m_mutex);
    auto outcome = confirmWizard(page, m_options);
    if (auto* refusal = std::get_if<UserMessage>(&outcome)) {
        return *refusal;
    }
    m_options = std::get<WizardOptions>(std::move(outcome));
    m_cancelled = false;
    return std::nullopt;
}

void WizardState::cancel() {
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
}

bool WizardState::cancelled() const {
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}

bool WizardState::takeCancelled() {
    std::lock_guard lock(m_mutex);
    const bool was = m_cancelled;
    m_cancelled = false;
    return was;
}

}  // namespace quobix
