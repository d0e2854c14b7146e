/*
 * Moves the wizard's choices between three forms: the page as shown, the checked options, and
 * named texts for the settings file. A page becomes options through confirmWizard, which either
 * accepts the whole page or returns a message and changes nothing. Options become texts in
 * wizardOptionTexts and come back through wizardOptionsOfTexts, so the two must agree on names and
 * spellings. WizardState holds the current options and a cancelled flag under one mutex for use
 * from several threads.
 */
#include "shell/wizard_options.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "shell/settings_file.h"
#include "text/strings.h"

namespace quobix {
namespace {

// The names of the choices, as the settings file and the journal keep them.
constexpr const char* kNameRemoveBrandWords = "brand";
constexpr const char* kNameBrandToOther = "other";
constexpr const char* kNameHiddenSourceLink = "link";
constexpr const char* kNameSwapPictures = "swap";
constexpr const char* kNamePriceAdjustment = "price";
constexpr const char* kNamePriceOperator = "op";
constexpr const char* kNamePriceOperand = "num";
constexpr const char* kNamePriceRounding = "round";

// Flags are read back by exact match with these two words; other text makes the whole set of
// options unreadable.
constexpr const char* kTrue = "真";
constexpr const char* kFalse = "假";

std::string operandText(double operand) {
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // whatever the locale: 0.1 becomes "0.1". It adds no terminating zero, so the string is built
    // from the end pointer.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, operand);
    return std::string(buffer, written.ptr);
}

// The whole text as a finite number, as operandText writes it.
std::optional<double> operandOf(std::string_view text) {
    double value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12x" stops at the x and fails the end check, empty text fails with an error code, and "inf"
    // or "nan" parse but are dropped as not finite.
    if (read.ec != std::errc() || read.ptr != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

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
    // Text that matches none of the first three operators, even empty text, counts as division, so
    // confirmWizard also refuses a zero operand for it.
    return PriceOperation::Divide;
}

WizardPage wizardDesignState() {
    WizardPage page;
    page.operatorText = kPriceOperators.front();
    page.roundingText = kPriceRoundings.front();
    return page;
}

WizardPage wizardPageOf(const WizardOptions& options) {
    WizardPage page = wizardDesignState();
    page.removeBrandWords = options.removeBrandWords;
    page.brandToOther = options.brandToOther;
    page.hiddenSourceLink = options.hiddenSourceLink;
    page.swapPictures1And3 = options.swapPictures1And3;
    page.priceAdjustment = options.priceAdjustment;
    // An operator that is not in the list leaves the first choice selected, as set by
    // wizardDesignState; the rounding below works the same way.
    for (const char* item : kPriceOperators) {
        if (options.priceOperator == item) {
            page.operatorText = item;
        }
    }
    // An empty operator means no price operand has been set, so the number box keeps its initial
    // state instead of showing a number nobody entered.
    if (!options.priceOperator.empty()) {
        page.numberText = operandText(options.priceOperand);
    }
    for (const char* item : kPriceRoundings) {
        if (options.priceRounding == item) {
            page.roundingText = item;
        }
    }
    return page;
}

NamedTexts wizardOptionTexts(const WizardOptions& options) {
    const auto flag = [](bool on) { return std::string(on ? kTrue : kFalse); };
    return {
        {kNameRemoveBrandWords, flag(options.removeBrandWords)},
        {kNameBrandToOther, flag(options.brandToOther)},
        {kNameHiddenSourceLink, flag(options.hiddenSourceLink)},
        {kNameSwapPictures, flag(options.swapPictures1And3)},
        {kNamePriceAdjustment, flag(options.priceAdjustment)},
        {kNamePriceOperator, options.priceOperator},
        {kNamePriceOperand, operandText(options.priceOperand)},
        {kNamePriceRounding, options.priceRounding},
    };
}

// All or nothing: a name that is missing makes the whole result a failure. A choice added here is
// therefore also required of files saved before it existed.
Result<WizardOptions> wizardOptionsOfTexts(
    const std::function<std::optional<std::string>(std::string_view name)>& find) {
    WizardOptions options;
    std::string bad;
    // Keeps only the first bad name for the message. If "link" is missing, bad becomes "link"
    // here, and the empty text returned then fails the check in flag without replacing it. The
    // operator and rounding need only be present; their text is not compared with the lists.
    const auto text = [&](const char* name) {
        std::optional<std::string> found = find(name);
        if (!found && bad.empty()) {
            bad = name;
        }
        return found.value_or(std::string());
    };
    const auto flag = [&](const char* name) {
        const std::string found = text(name);
        if (found != kTrue && found != kFalse && bad.empty()) {
            bad = name;
        }
        return found == kTrue;
    };
    options.removeBrandWords = flag(kNameRemoveBrandWords);
    options.brandToOther = flag(kNameBrandToOther);
    options.hiddenSourceLink = flag(kNameHiddenSourceLink);
    options.swapPictures1And3 = flag(kNameSwapPictures);
    options.priceAdjustment = flag(kNamePriceAdjustment);
    options.priceOperator = text(kNamePriceOperator);
    const std::optional<double> operand = operandOf(text(kNamePriceOperand));
    if (!operand && bad.empty()) {
        bad = kNamePriceOperand;
    }
    options.priceOperand = operand.value_or(0);
    options.priceRounding = text(kNamePriceRounding);
    if (!bad.empty()) {
        return Failure{FailureKind::Invalid, "向导选项“" + bad + "”缺失或无法读取"};
    }
    return options;
}

// The reason for a failure is dropped: a section that is absent, incomplete or unreadable gives
// std::nullopt alike.
std::optional<WizardOptions> loadWizardOptions(const SettingsValues& values) {
    Result<WizardOptions> options = wizardOptionsOfTexts(
        [&values](std::string_view name) { return values.find(kSectionWizard, name); });
    if (!options) {
        return std::nullopt;
    }
    return std::move(options).value();
}

Status saveWizardOptions(SettingsFile& file, const WizardOptions& options) {
    std::vector<SettingsEntry> entries;
    for (auto& [name, text] : wizardOptionTexts(options)) {
        entries.push_back({kSectionWizard, name, text});
    }
    // One write for all the entries replaces the file once, so a failure can't leave new choices
    // mixed with old ones, which loading would accept.
    return file.write(entries);
}

std::variant<WizardOptions, UserMessage> confirmWizard(const WizardPage& page,
                                                       const WizardOptions& previous) {
    // Starting from the previous options keeps the old price fields when the adjustment is off.
    // With a previous operand of 5, a page holding "9" but the box unticked still gives 5, with
    // priceAdjustment false.
    WizardOptions options = previous;
    if (page.priceAdjustment) {
        if (page.numberText.empty()) {
            return refusal(kMessagePriceOperandMissing);
        }
        const double operand = readNumber(page.numberText);
        if (!std::isfinite(operand)) {
            return refusal(kMessagePriceOperandTooLarge);
        }
        // Zero is refused for division only. This comes after the empty and finite checks, so each
        // input gets the message that fits it.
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

void WizardState::setOptions(WizardOptions options) {
    std::lock_guard lock(m_mutex);
    m_options = std::move(options);
}

std::optional<UserMessage> WizardState::confirm(const WizardPage& page) {
    // Held from reading the old options to storing the new ones, so a setOptions from another
    // thread can't be lost in between. The mutex is not recursive: code called from here must not
    // use the other methods of this object.
    std::lock_guard lock(m_mutex);
    auto outcome = confirmWizard(page, m_options);
    if (auto* refusal = std::get_if<UserMessage>(&outcome)) {
        // A refused page leaves both the options and the cancelled flag as they were.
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
    // Reading and clearing under one lock reports each cancel to a single caller, and a cancel
    // arriving just afterwards stays set for the next call.
    const bool was = m_cancelled;
    m_cancelled = false;
    return was;
}

}  // namespace quobix
