#pragma once
// The choices that shape every package row of a run: the package kind, the Generation
// wizard's choices, and the options of the options tab that act on a row (description
// pictures, the mobile description, custom sale properties, links in descriptions, the
// attribute mappings). They are fixed when a run starts and written into its journal, so a
// resumed run makes its remaining rows exactly as the first part made its own.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/options.h"
#include "shell/package_kind.h"
#include "shell/wizard_options.h"

namespace quobix {

// The options of the options tab that shape a row.
struct RowOptions {
    bool downloadDescriptionPictures = false;
    bool makeMobileDescription = false;
    bool customToStandard = false;
    HyperlinkMode hyperlinkMode = HyperlinkMode::Remove;
    std::string replacementLink;
    std::string attributeMappings;  // lines separated by CR LF
    friend bool operator==(const RowOptions&, const RowOptions&) = default;
};

RowOptions rowOptionsOf(const OptionsSnapshot& options);
// `options` with the row options replaced.
OptionsSnapshot withRowOptions(OptionsSnapshot options, const RowOptions& row);

struct RunChoices {
    PackageKind kind = PackageKind::Taobao;
    WizardOptions wizard;
    RowOptions options;
    friend bool operator==(const RunChoices&, const RunChoices&) = default;
};

// The choices as named texts ("kind", "wizard.<name>" as wizardOptionTexts names them,
// "option.<settings key>" with the settings file's texts), in a fixed order.
NamedTexts runChoiceTexts(const RunChoices& choices);
// Reads them back; Invalid, naming the first choice that is missing or unreadable.
Result<RunChoices> runChoicesOfTexts(
    const std::function<std::optional<std::string>(std::string_view name)>& find);

// The choices in the seller's words, for the Run log of a resumed run: the package kind,
// then every choice that is on, separated by "，".
std::string runChoicesSummary(const RunChoices& choices);

}  // namespace quobix
