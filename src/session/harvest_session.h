#pragma once
// The front ends' one handle on harvesting: the package file choice ("更改"), the checks and
// preparations of "生成数据包", the pause button and the stop question, and the finishing.
// The windows (messages, the login window, the Generation wizard, the stop question) are
// asked for through RunDialogs, so the GUI shows them and the command line and the tests
// answer them.

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "harvest/harvest_run.h"
#include "harvest/item_pipeline.h"
#include "harvest/run_events.h"
#include "session/package_finishing.h"
#include "session/run_dialogs.h"
#include "session/session_state.h"
#include "shell/hosts.h"
#include "shell/user_message.h"

namespace quobix {

class ItemList;
class Options;
class RunLog;
class WizardState;

inline constexpr std::size_t kMaxRunItems = 1000;

inline constexpr const char* kMessageHintTitle = "提示";
inline constexpr const char* kMessageCheckFileName = "请检查文件名是否正确！";
inline constexpr const char* kMessageEmptyList =
    "请先粘贴待采集的宝贝链接在地址栏，并点添加到列表后，再点生成数据包！";
inline constexpr const char* kMessageLoginFirst =
    "采集1688宝贝生成数据包时：\r\n请先登陆一下阿里网站，可用任意阿里或淘宝账号登陆\r\n"
    "点确定后弹出登陆窗口！";
inline constexpr const char* kMessageLoginFirstTitle = "注意：登陆才能匹配属性！不登陆采集无属性";
inline constexpr const char* kMessageTooManyItems =
    "每次采集数量不超过1000个，如超过，请按帮助拆分为几次分别采集！";

// The stop button's question; buttons Yes, No and Cancel, the question icon.
inline constexpr const char* kStopQuestionTitle = "是否将已完成的宝贝生成数据包！";
inline constexpr const char* kStopQuestionText =
    "点< 是 >---中止并将已完成的宝贝生成数据包！\r\n\r\n点< 否 >---直接中止！\r\n\r\n"
    "点<取消>---不中止返回继续处理！";

struct HarvestSessionSetup {
    ItemList& list;
    Options& options;
    WizardState& wizard;
    RunLog& log;
    RunEvents& events;
    RunDialogs& dialogs;
    Hosts hosts;
    std::filesystem::path desktop;  // where default packages go (shell/desktop_folder.h)
    SecurityCheckPolicy securityCheck = SecurityCheckPolicy::PauseAll;
    // The package kind of every run; std::nullopt: the kind last loaded or saved.
    std::optional<PackageKind> packageKind;
    // False: a run in which no item succeeded writes no package (FinishingContext).
    bool writeEmptyPackage = true;
    // The options folder (property cache, the seller's Category table); empty: none is kept.
    std::filesystem::path optionsDir;
};

enum class StartResult {
    Started,
    AlreadyRunning,
    EmptyList,        // "请先粘贴待采集的宝贝链接..."
    TooManyItems,     // more than 1000 rows
    WizardCancelled,  // the Generation wizard was left with "取消"
};

// The front end's handle on runs: one for the whole program.
class HarvestSession {
public:
    explicit HarvestSession(HarvestSessionSetup setup);
    ~HarvestSession();
    HarvestSession(const HarvestSession&) = delete;
    HarvestSession& operator=(const HarvestSession&) = delete;

    SessionState& state() { return m_state; }

    // "更改" after the file dialog returned `chosenFile` (not called when it was cancelled):
    // ".csv" appended when the name holds no "."; a name without a base name is refused
    // with "请检查文件名是否正确！" and empties the Save-path box.
    void choosePackageFile(const std::string& chosenFile);

    // "生成数据包".
    StartResult startRun();

    void togglePause();
    std::string pauseCaption() const;

    // "停止": asks the stop question and acts on the answer.
    StopAnswer stopClicked();
    // Acts as if the stop question had been answered; false when nothing was left to stop.
    bool stop(StopMode mode);

    bool running() const;
    bool waitUntilIdle(std::chrono::milliseconds timeout);

    // The maker's Brand-word list, for the next run's title cleaning.
    void setBrandWords(std::vector<std::string> words);
    // The stages every item passes (standardPipeline() unless replaced).
    void setPipeline(ItemPipeline pipeline);

    // What the last Package finishing did; std::nullopt before the first one.
    std::optional<FinishingResult> lastFinishing() const;

    HarvestRun& run() { return *m_run; }

private:
    void derivePackageTexts();

    HarvestSessionSetup m_setup;
    SessionState m_state;
    mutable std::mutex m_mutex;  // the values below
    std::vector<std::string> m_brandWords;
    ItemPipeline m_pipeline;
    std::optional<FinishingResult> m_lastFinishing;
    std::unique_ptr<HarvestRun> m_run;  // last: its workers end before the rest goes
};

}  // namespace quobix
