#pragma once
// The Generation wizard's choices for a Taobao Assistant run ("生成向导"), typed. "确认" turns
// the page into them (the run's session keeps them for the whole program run, and the
// workers read them); "取消" cancels the run before it starts. The rules live here; the
// window only shows the page and passes its states in.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "shell/price_rule.h"
#include "shell/user_message.h"

namespace quobix {

class SettingsFile;
class SettingsValues;

inline constexpr const char* kWizardTitle = "生成向导";

struct WizardOptions {
    bool removeBrandWords = false;  // "去除标题中的品牌及违规词"
    bool brandToOther = false;      // "品牌改为“other/其他”"
    bool hiddenSourceLink = false;  // "在描述末尾加上原宝贝链接（透明方式隐藏）"
    bool swapPictures1And3 = false;  // "第1张主图与第3张主图交换"
    bool priceAdjustment = false;    // "调整价格": priceRule applies to every page price
    // The rule of the last "确认" with "调整价格" ticked; kept while the adjustment is off, so
    // that the wizard shows it again. std::nullopt while none was ever confirmed.
    std::optional<PriceRule> priceRule;

    // The rule every page price passes through: priceRule while the adjustment is on.
    std::optional<PriceRule> priceRuleInForce() const {
        return priceAdjustment ? priceRule : std::nullopt;
    }

    friend bool operator==(const WizardOptions&, const WizardOptions&) = default;
};

// The first page's controls as the user left them.
struct WizardPage {
    bool removeBrandWords = false;
    bool brandToOther = false;
    bool hiddenSourceLink = false;
    bool swapPictures1And3 = false;
    bool priceAdjustment = false;
    PriceOperation operation = PriceOperation::Add;  // the operator list's item
    std::string numberText;                          // the number box
    PriceRounding rounding = PriceRounding::Cents;   // the rounding list's item

    friend bool operator==(const WizardPage&, const WizardPage&) = default;
};

// What the wizard shows before any choice was confirmed: nothing ticked, the number box
// empty, the first operator ("加") and the empty rounding entry selected.
WizardPage wizardDesignState();

// The page that shows `options`: the seller's last choices when the wizard opens again. The
// operator, number and rounding show the last rule even when the adjustment is off; the
// number box stays empty while no rule was ever confirmed.
WizardPage wizardPageOf(const WizardOptions& options);

// The wizard's choices as named texts: the one form in which they are kept, by the settings
// file (section kSectionWizard) and by the run journal alike. Booleans are "真" or "假", the
// operand the shortest decimal that reads back as the same number.
using NamedTexts = std::vector<std::pair<std::string, std::string>>;
NamedTexts wizardOptionTexts(const WizardOptions& options);
// What reading the stored choices does with a price rule that is refused now (an older
// version kept "乘 abc" as 乘 0, and "乘 -1" as it stood).
enum class RefusedStoredRule {
    // Dropped, the adjustment off: the seller sets a rule again in the wizard.
    Drop,
    // A failure when the adjustment was on (the rows made with it could not be made again
    // the same way); dropped when it was off.
    FailInForce,
};
// Reads them back through `find` (std::nullopt for a name that is not there). Fails as
// Invalid, naming the first name that is missing or whose text this program never writes,
// or saying why a refused rule in force is refused (RefusedStoredRule::FailInForce).
Result<WizardOptions> wizardOptionsOfTexts(
    const std::function<std::optional<std::string>(std::string_view name)>& find,
    RefusedStoredRule refusedRule);

// The settings file's section of the wizard's last confirmed choices.
inline constexpr const char* kSectionWizard = "WIZARD";
// The choices stored in the settings file; std::nullopt when none are (or they do not read,
// as when the file was edited by hand): the wizard then opens in its design state. A stored
// rule that is refused now is dropped.
std::optional<WizardOptions> loadWizardOptions(const SettingsValues& values);
// Stores the choices in the settings file, keeping every other key.
Status saveWizardOptions(SettingsFile& file, const WizardOptions& options);

// "确认" as a pure rule: the new Wizard options, or the refusal message when "调整价格" is
// ticked and the number box holds no rule that priceRuleOf takes (empty, not a plain
// decimal, 0 for 乘 or 除, or one no price can come out of); the wizard then stays open and
// nothing changes. The rule comes from the page only when "调整价格" is ticked; otherwise
// it is the one of `previous`.
std::variant<WizardOptions, UserMessage> confirmWizard(const WizardPage& page,
                                                       const WizardOptions& previous);

}  // namespace quobix
