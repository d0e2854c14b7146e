/*
 * Carries the choices behind a run's rows between the options snapshot, named texts for storing,
 * and a summary in words. runChoiceTexts and runChoicesOfTexts mirror each other through the same
 * names and prefixes, so a field added to one must be added to the other. rowOptionsOf and
 * withRowOptions are a like pair over the snapshot. Reading back takes the kind, then the wizard's
 * choices, then the row options.
 */
#include "session/run_choices.h"

#include <utility>
#include <vector>

#include "text/strings.h"

namespace quobix {
namespace {

// These names are stored with the texts, so changing one makes texts written earlier fail to read
// back. The prefixes keep a wizard choice and an option of the same name apart.
constexpr std::string_view kKindName = "kind";
constexpr std::string_view kWizardPrefix = "wizard.";
constexpr std::string_view kOptionPrefix = "option.";

std::string flagText(bool on) {
    return on ? kSettingTrue : kSettingFalse;
}

std::string prefixed(std::string_view prefix, std::string_view name) {
    return std::string(prefix) + std::string(name);
}

}  // namespace

RowOptions rowOptionsOf(const OptionsSnapshot& options) {
    // The values are matched to the members of RowOptions by position. The three flags come first,
    // and swapping two of them would still compile.
    return {options.downloadDescriptionPictures,
            options.makeMobileDescription,
            options.customToStandard,
            options.hyperlinkMode,
            options.replacementLink,
            options.attributeMappings};
}

// Works on its own copy of the snapshot, so the caller's stays as it was and options that shape no
// row pass through unchanged.
OptionsSnapshot withRowOptions(OptionsSnapshot options, const RowOptions& row) {
    options.downloadDescriptionPictures = row.downloadDescriptionPictures;
    options.makeMobileDescription = row.makeMobileDescription;
    options.customToStandard = row.customToStandard;
    options.hyperlinkMode = row.hyperlinkMode;
    options.replacementLink = row.replacementLink;
    options.attributeMappings = row.attributeMappings;
    return options;
}

NamedTexts runChoiceTexts(const RunChoices& choices) {
    NamedTexts texts{{std::string(kKindName), std::to_string(packageKindNumber(choices.kind))}};
    // The returned list lives until the loop ends, so each text can be moved out of it instead of
    // copied.
    for (auto& [name, text] : wizardOptionTexts(choices.wizard)) {
        texts.emplace_back(prefixed(kWizardPrefix, name), std::move(text));
    }
    const RowOptions& row = choices.options;
    texts.emplace_back(prefixed(kOptionPrefix, kKeyDownload),
                       flagText(row.downloadDescriptionPictures));
    texts.emplace_back(prefixed(kOptionPrefix, kKeyMobileDescription),
                       flagText(row.makeMobileDescription));
    texts.emplace_back(prefixed(kOptionPrefix, kKeyCustomToStandard),
                       flagText(row.customToStandard));
    texts.emplace_back(prefixed(kOptionPrefix, kKeyHyperlinkMode),
                       std::to_string(static_cast<int>(row.hyperlinkMode)));
    texts.emplace_back(prefixed(kOptionPrefix, kKeyReplacementLink), row.replacementLink);
    texts.emplace_back(prefixed(kOptionPrefix, kKeyAttributeMappings), row.attributeMappings);
    return texts;
}

Result<RunChoices> runChoicesOfTexts(
    const std::function<std::optional<std::string>(std::string_view name)>& find) {
    RunChoices choices;
    const auto invalid = [](std::string_view name) {
        return Failure{FailureKind::Invalid, "选项“" + std::string(name) + "”缺失或无法读取"};
    };
    const std::optional<PackageKind> kind =
        parsePackageKind(find(kKindName).value_or(std::string()));
    if (!kind) {
        return invalid(kKindName);
    }
    choices.kind = *kind;
    // The rows of the run's first part were made with its rule: without it, no resume.
    Result<WizardOptions> wizard = wizardOptionsOfTexts(
        [&find](std::string_view name) { return find(prefixed(kWizardPrefix, name)); },
        RefusedStoredRule::FailInForce);
    if (!wizard) {
        // The wizard's failure is passed on as it came, while the other refusals here are worded
        // by `invalid`.
        return wizard.failure();
    }
    choices.wizard = std::move(wizard).value();

    // Holds the first option found missing or unreadable. The readers below go on after a bad one
    // and set this only while it is empty; the half-filled choices are then dropped by the check
    // at the end.
    std::string bad;
    const auto text = [&](const char* key) {
        std::optional<std::string> found = find(prefixed(kOptionPrefix, key));
        if (!found && bad.empty()) {
            bad = prefixed(kOptionPrefix, key);
        }
        return found.value_or(std::string());
    };
    const auto flag = [&](const char* key) {
        const std::string found = text(key);
        // A text that is neither of the two settings words is refused rather than taken as off.
        // For a missing option, text() has already noted the name.
        if (found != kSettingTrue && found != kSettingFalse && bad.empty()) {
            bad = prefixed(kOptionPrefix, key);
        }
        return found == kSettingTrue;
    };
    RowOptions& row = choices.options;
    row.downloadDescriptionPictures = flag(kKeyDownload);
    row.makeMobileDescription = flag(kKeyMobileDescription);
    row.customToStandard = flag(kKeyCustomToStandard);
    const std::string mode = text(kKeyHyperlinkMode);
    // Whole texts are compared before the cast, so "12" or an empty text cannot become a mode. "2"
    // gives '2' - '0' = 2, the number runChoiceTexts wrote.
    if (mode == "1" || mode == "2" || mode == "3") {
        row.hyperlinkMode = static_cast<HyperlinkMode>(mode[0] - '0');
    } else if (bad.empty()) {
        bad = prefixed(kOptionPrefix, kKeyHyperlinkMode);
    }
    row.replacementLink = text(kKeyReplacementLink);
    row.attributeMappings = text(kKeyAttributeMappings);
    if (!bad.empty()) {
        return invalid(bad);
    }
    return choices;
}

std::string runChoicesSummary(const RunChoices& choices) {
    // The package kind is always the first part, so the summary is not empty even when every
    // choice is off.
    std::vector<std::string> parts{choices.kind == PackageKind::Alibaba
                                       ? "生成阿里巴巴商机助理数据包"
                                       : "生成淘宝助理5.X数据"};
    const WizardOptions& wizard = choices.wizard;
    if (wizard.removeBrandWords) {
        parts.emplace_back("去除标题中的品牌及违规词");
    }
    if (wizard.brandToOther) {
        parts.emplace_back("品牌改为“other/其他”");
    }
    if (wizard.hiddenSourceLink) {
        parts.emplace_back("在描述末尾加上原宝贝链接（透明方式隐藏）");
    }
    if (wizard.swapPictures1And3) {
        parts.emplace_back("第1张主图与第3张主图交换");
    }
    // Asks for the rule in force instead of reading the stored rule, so a rule that is not applied
    // stays out of the summary.
    if (const std::optional<PriceRule> rule = wizard.priceRuleInForce()) {
        parts.push_back("调整价格 " + priceRuleText(*rule));
    }
    const RowOptions& row = choices.options;
    if (row.downloadDescriptionPictures) {
        parts.emplace_back("下载描述图片");
    }
    if (row.makeMobileDescription) {
        parts.emplace_back("自动生成手机详");
    }
    if (row.customToStandard) {
        parts.emplace_back("自定义销售属性自动转标准属性");
    }
    switch (row.hyperlinkMode) {
        case HyperlinkMode::Keep:
            parts.emplace_back("不处理描述中的超链接");
            break;
        case HyperlinkMode::Remove:
            parts.emplace_back("自动去除描述中超链接");
            break;
        case HyperlinkMode::Replace:
            parts.push_back("将描述中超链接替换为：" + row.replacementLink);
            break;
    }
    std::size_t mappings = 0;
    for (const std::string& line : split(row.attributeMappings, "\r\n")) {
        // Only lines with text count: "a", a blank line and "b" give 2.
        mappings += trim(line).empty() ? 0U : 1U;
    }
    if (mappings > 0) {
        parts.push_back("属性匹配 " + std::to_string(mappings) + " 条");
    }
    std::string summary;
    for (const std::string& part : parts) {
        // An empty summary means that this is the first part, which takes no separator before it.
        summary += (summary.empty() ? "" : "，") + part;
    }
    return summary;
}

}  // namespace quobix
