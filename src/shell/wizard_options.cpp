#include "shell/wizard_options.h"

#include <charconv>
#include <cmath>
#include <system_error>
#include <utility>

#include "shell/settings_file.h"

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

// The operand as the settings file and the journal keep it: the shortest text that reads
// back as the same number (an exponent where that is shorter, as "1e+06").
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

// A stored rule from its three texts, or why it cannot be used now.
Result<PriceRule> storedPriceRule(const std::string& operation, const std::string& operand,
                                  const std::string& rounding) {
    const std::string rule =
        "调整价格“" + operation + " " + operand + (rounding.empty() ? "" : " " + rounding) + "”";
    const auto refused = [&rule](const std::string& why) {
        return Failure{FailureKind::Invalid, "向导选项的" + rule + "不能使用：" + why};
    };
    const std::optional<PriceOperation> readOperation = priceOperationOfText(operation);
    if (!readOperation) {
        return refused("运算符不是加、减、乘、除");
    }
    const std::optional<double> readOperand = operandOf(operand);
    if (!readOperand) {
        return refused("“" + operand + "”不是数字");
    }
    const std::optional<PriceRounding> readRounding = priceRoundingOfText(rounding);
    if (!readRounding) {
        return refused("取整方式不是空或“元以下四舍五入”");
    }
    const PriceRule read{*readOperation, *readOperand, *readRounding};
    if (const std::optional<std::string> refusal = priceRuleRefusal(read)) {
        return refused(*refusal);
    }
    return read;
}

UserMessage refusal(std::string text) {
    UserMessage message;
    message.text = std::move(text);
    message.isError = true;
    return message;
}

}  // namespace

WizardPage wizardDesignState() {
    return WizardPage{};
}

WizardPage wizardPageOf(const WizardOptions& options) {
    WizardPage page = wizardDesignState();
    page.removeBrandWords = options.removeBrandWords;
    page.brandToOther = options.brandToOther;
    page.hiddenSourceLink = options.hiddenSourceLink;
    page.swapPictures1And3 = options.swapPictures1And3;
    page.priceAdjustment = options.priceAdjustment;
    if (const std::optional<PriceRule>& rule = options.priceRule) {
        page.operation = rule->operation;
        page.numberText = plainOperandText(rule->operand);
        page.rounding = rule->rounding;
    }
    return page;
}

NamedTexts wizardOptionTexts(const WizardOptions& options) {
    const std::optional<PriceRule>& rule = options.priceRule;
    const auto flag = [](bool on) { return std::string(on ? kTrue : kFalse); };
    return {
        {kNameRemoveBrandWords, flag(options.removeBrandWords)},
        {kNameBrandToOther, flag(options.brandToOther)},
        {kNameHiddenSourceLink, flag(options.hiddenSourceLink)},
        {kNameSwapPictures, flag(options.swapPictures1And3)},
        {kNamePriceAdjustment, flag(options.priceAdjustment)},
        // No rule yet: no operator, and the operand and rounding of the design state.
        {kNamePriceOperator, rule ? std::string(priceOperationText(rule->operation)) : ""},
        {kNamePriceOperand, operandText(rule ? rule->operand : 0)},
        {kNamePriceRounding, rule ? std::string(priceRoundingText(rule->rounding)) : ""},
    };
}

Result<WizardOptions> wizardOptionsOfTexts(
    const std::function<std::optional<std::string>(std::string_view name)>& find,
    RefusedStoredRule refusedRule) {
    WizardOptions options;
    std::string bad;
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
    const std::string operation = text(kNamePriceOperator);
    const std::string operand = text(kNamePriceOperand);
    const std::string rounding = text(kNamePriceRounding);
    if (!bad.empty()) {
        return Failure{FailureKind::Invalid, "向导选项“" + bad + "”缺失或无法读取"};
    }
    // No operator: no rule was ever confirmed.
    Result<PriceRule> rule =
        operation.empty()
            ? Result<PriceRule>(Failure{FailureKind::Invalid, "向导选项的调整价格没有运算符"})
            : storedPriceRule(operation, operand, rounding);
    if (rule) {
        options.priceRule = *rule;
        return options;
    }
    if (options.priceAdjustment && refusedRule == RefusedStoredRule::FailInForce) {
        return rule.failure();
    }
    options.priceAdjustment = false;
    return options;
}

std::optional<WizardOptions> loadWizardOptions(const SettingsValues& values) {
    Result<WizardOptions> options = wizardOptionsOfTexts(
        [&values](std::string_view name) { return values.find(kSectionWizard, name); },
        RefusedStoredRule::Drop);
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
    WizardOptions options = previous;
    if (page.priceAdjustment) {
        Result<PriceRule> rule = priceRuleOf(page.operation, page.numberText, page.rounding);
        if (!rule) {
            return refusal(rule.failure().message);
        }
        options.priceRule = *rule;
    }
    options.priceAdjustment = page.priceAdjustment;
    options.removeBrandWords = page.removeBrandWords;
    options.swapPictures1And3 = page.swapPictures1And3;
    options.hiddenSourceLink = page.hiddenSourceLink;
    options.brandToOther = page.brandToOther;
    return options;
}

}  // namespace quobix
