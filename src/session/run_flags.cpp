/*
 * Translates a run's command line flags into wizard choices and options, and checks them against
 * choices already made. A links text has to pass linksRefusal before applyDescriptionFlags or
 * contradictedChoice uses it, because linkModeOf takes whatever is not keep or remove for a
 * replacement.
 */
#include "session/run_flags.h"

#include <cstddef>
#include <string_view>

#include "shell/options.h"
#include "shell/price_rule.h"
#include "text/strings.h"

namespace quobix {
namespace {

constexpr std::string_view kReplacePrefix = "replace=";

// A links text as a Hyperlink mode and, for "replace=ADDRESS", the Replacement link.
std::pair<HyperlinkMode, std::string> linkModeOf(const std::string& text) {
    if (text == "keep") {
        return {HyperlinkMode::Keep, std::string()};
    }
    if (text == "remove") {
        return {HyperlinkMode::Remove, std::string()};
    }
    // "replace=ADDRESS" loses its first 8 characters and leaves "ADDRESS". The prefix is not
    // checked here, and substr throws on a text shorter than it.
    return {HyperlinkMode::Replace, text.substr(kReplacePrefix.size())};
}

PriceRounding roundingOf(const std::string& round) {
    // Any other word, and an empty text too, means cents; nothing is refused here.
    return round == "yuan" ? PriceRounding::Yuan : PriceRounding::Cents;
}

}  // namespace

std::string linksRefusal(const std::string& text) {
    // The size test turns down a bare "replace=", which names no address.
    const bool replace = startsWith(text, kReplacePrefix) && text.size() > kReplacePrefix.size();
    return text == "keep" || text == "remove" || replace
               ? std::string()
               : "须为 keep、remove 或 replace=ADDRESS（ADDRESS 不能为空），不是“" + text + "”";
}

Result<WizardOptions> wizardOptionsOf(const RunFlags& flags) {
    WizardOptions options;
    options.removeBrandWords = flags.removeBrand;
    options.brandToOther = flags.brandOther;
    options.hiddenSourceLink = flags.hiddenLink;
    options.swapPictures1And3 = flags.swapPictures;
    if (!flags.price.empty()) {
        Result<PriceRule> rule = priceRuleOfLine(flags.price, roundingOf(flags.round));
        if (!rule) {
            return Failure{FailureKind::Invalid,
                           "--price “" + flags.price + "”：" + rule.failure().message};
        }
        // Set only once the line has parsed, so the adjustment is not switched on without its
        // rule.
        options.priceAdjustment = true;
        options.priceRule = *rule;
    }
    return options;
}

// Touches only what a flag names: the picture and mobile flags can turn an option on, never off.
void applyDescriptionFlags(const RunFlags& flags, Options& options) {
    if (flags.descriptionPictures) {
        options.setDownloadDescriptionPictures(true);
    }
    if (flags.mobileDescription) {
        options.setMakeMobileDescription(true);
    }
    if (!flags.links.empty()) {
        const auto [mode, link] = linkModeOf(flags.links);
        options.setHyperlinkMode(mode);
        // For the other modes the link is empty, and setting it would wipe the replacement link
        // already in the options.
        if (mode == HyperlinkMode::Replace) {
            options.setReplacementLink(link);
        }
    }
}

std::optional<std::string> contradictedChoice(const RunFlags& flags, const WizardOptions& given,
                                              const RunChoices& choices) {
    if (const auto kind = parsePackageKind(flags.kind); kind && *kind != choices.kind) {
        return "--kind " + flags.kind;
    }
    const WizardOptions& wizard = choices.wizard;
    // Each pair holds a flag and the choice it must agree with, in the order of flagNames below,
    // so the two arrays have to change together. A choice that is on without its flag is no
    // contradiction.
    const std::pair<bool, bool> stated[] = {
        {flags.removeBrand, wizard.removeBrandWords},
        {flags.brandOther, wizard.brandToOther},
        {flags.hiddenLink, wizard.hiddenSourceLink},
        {flags.swapPictures, wizard.swapPictures1And3},
        {flags.descriptionPictures, choices.options.downloadDescriptionPictures},
        {flags.mobileDescription, choices.options.makeMobileDescription},
    };
    const char* flagNames[] = {"--remove-brand",  "--brand-other",          "--hidden-link",
                               "--swap-pictures", "--description-pictures", "--mobile-description"};
    for (std::size_t i = 0; i < std::size(stated); ++i) {
        if (stated[i].first && !stated[i].second) {
            return std::string(flagNames[i]);
        }
    }
    const std::optional<PriceRule> rule = wizard.priceRuleInForce();
    // Rounding is left out of this comparison. A price given without --round is parsed with cents,
    // and it still agrees with a yuan rule of the same operation and operand.
    if (const std::optional<PriceRule> givenRule = given.priceRuleInForce()) {
        if (!rule || rule->operation != givenRule->operation ||
            rule->operand != givenRule->operand) {
            return "--price \"" + flags.price + "\"";
        }
    }
    if (!flags.round.empty() && rule && rule->rounding != roundingOf(flags.round)) {
        return "--round " + flags.round;
    }
    if (!flags.links.empty()) {
        const auto [mode, link] = linkModeOf(flags.links);
        // The link counts only when replacing, since the choices may hold a link that their mode
        // does not use.
        if (mode != choices.options.hyperlinkMode ||
            (mode == HyperlinkMode::Replace && link != choices.options.replacementLink)) {
            return "--links " + flags.links;
        }
    }
    return std::nullopt;
}

}  // namespace quobix
