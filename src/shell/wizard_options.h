#pragma once
// The Generation wizard's choices for a Taobao Assistant run ("生成向导"). "确认" stores them
// as the Wizard options, which live for the whole program run and are read by the workers;
// "取消" cancels the run before it starts. The rules live here; the window only shows the
// page and passes its states in.

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"
#include "shell/user_message.h"

namespace quobix {

class SettingsFile;
class SettingsValues;

// The operator list's items, in order, and the rounding list's items.
inline constexpr std::array<const char*, 4> kPriceOperators{"加", "减", "乘", "除"};
inline constexpr std::array<const char*, 2> kPriceRoundings{"", "元以下四舍五入"};

inline constexpr const char* kWizardTitle = "生成向导";
inline constexpr const char* kMessagePriceOperandMissing =
    "选择调整价格后，加减乘除后的空格不能为空！";
// A division by 0 has no finite price, and neither has an operand too large for a number.
inline constexpr const char* kMessagePriceDivisionByZero = "选择调整价格后，除数不能为0！";
inline constexpr const char* kMessagePriceOperandTooLarge =
    "选择调整价格后，加减乘除后的数字太大！";

// What the operator list's text does to a price. "加", "减" and "乘" are themselves; every
// other text, "除" and an empty one alike, divides.
enum class PriceOperation { Add, Subtract, Multiply, Divide };
PriceOperation priceOperationOf(std::string_view operatorText);

struct WizardOptions {
    bool removeBrandWords = false;  // "去除标题中的品牌及违规词"
    bool brandToOther = false;      // "品牌改为“other/其他”"
    bool hiddenSourceLink = false;  // "在描述末尾加上原宝贝链接（透明方式隐藏）"
    bool swapPictures1And3 = false;  // "第1张主图与第3张主图交换"
    bool priceAdjustment = false;    // "调整价格"
    std::string priceOperator;       // "加", "减", "乘", "除" (another text acts like "除")
    double priceOperand = 0;
    std::string priceRounding;  // "元以下四舍五入" rounds to whole yuan, anything else to 0.01

    friend bool operator==(const WizardOptions&, const WizardOptions&) = default;
};

// The first page's controls as the user left them.
struct WizardPage {
    bool removeBrandWords = false;
    bool brandToOther = false;
    bool hiddenSourceLink = false;
    bool swapPictures1And3 = false;
    bool priceAdjustment = false;
    std::string operatorText;  // the operator list's text
    std::string numberText;    // the number box
    std::string roundingText;  // the rounding list's text

    friend bool operator==(const WizardPage&, const WizardPage&) = default;
};

// What the wizard shows before any choice was confirmed: nothing ticked, the number box
// empty, the first operator ("加") and the empty rounding entry selected.
WizardPage wizardDesignState();

// The page that shows `options`: the seller's last choices when the wizard opens again. The
// operator, number and rounding show the last adjustment even when it is switched off; the
// number box stays empty while no adjustment was ever confirmed.
WizardPage wizardPageOf(const WizardOptions& options);

// The wizard's choices as named texts: the one form in which they are kept, by the settings
// file (section kSectionWizard) and by the run journal alike. Booleans are "真" or "假", the
// operand the shortest decimal that reads back as the same number.
using NamedTexts = std::vector<std::pair<std::string, std::string>>;
NamedTexts wizardOptionTexts(const WizardOptions& options);
// Reads them back through `find` (std::nullopt for a name that is not there). Fails as
// Invalid, naming the first name that is missing or whose text this program never writes.
Result<WizardOptions> wizardOptionsOfTexts(
    const std::function<std::optional<std::string>(std::string_view name)>& find);

// The settings file's section of the wizard's last confirmed choices.
inline constexpr const char* kSectionWizard = "WIZARD";
// The choices stored in the settings file; std::nullopt when none are (or they do not read,
// as when the file was edited by hand): the wizard then opens in its design state.
std::optional<WizardOptions> loadWizardOptions(const SettingsValues& values);
// Stores the choices in the settings file, keeping every other key.
Status saveWizardOptions(SettingsFile& file, const WizardOptions& options);

// "确认" as a pure rule: the new Wizard options, or the refusal message when "调整价格" is
// ticked and the number box is empty, or the adjustment could give no finite price (a
// division by 0, an operand beyond the range of a number); the wizard then stays open and
// nothing changes. The operator, operand and rounding come from the page only when "调整价格"
// is ticked; otherwise they keep their values from `previous`. The operand is the number
// box's leading number ("abc" reads as 0, so "除" with "abc" is refused too).
std::variant<WizardOptions, UserMessage> confirmWizard(const WizardPage& page,
                                                       const WizardOptions& previous);

// The run-wide Wizard options and the Wizard cancelled flag; safe from any thread.
class WizardState {
public:
    WizardOptions options() const;
    // The choices of an earlier program run, from the settings file at start.
    void setOptions(WizardOptions options);

    // "确认": applies confirmWizard; on success stores the options, clears the cancelled
    // flag and returns std::nullopt (close the window); else returns the refusal.
    std::optional<UserMessage> confirm(const WizardPage& page);

    // "取消": sets the cancelled flag (close the window).
    void cancel();

    bool cancelled() const;

    // For the run start right after the wizard closes: returns whether it was cancelled and
    // resets the flag to false.
    bool takeCancelled();

private:
    mutable std::mutex m_mutex;
    WizardOptions m_options;
    bool m_cancelled = false;
};

}  // namespace quobix
