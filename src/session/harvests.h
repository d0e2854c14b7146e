#pragma once
// The front ends' one handle on harvesting: the package file choice ("更改"), the checks and
// preparations of "生成数据包", the pause button and the stop question, 预览, and the
// finishing. The windows (messages, the login window, the Generation wizard, the stop
// question) are asked for through RunDialogs, so the GUI shows them and the command line and
// the tests answer them.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "harvest/run/run_policy.h"
#include "session/finishing_result.h"
#include "session/run_choices.h"
#include "session/run_dialogs.h"
#include "session/session_state.h"
#include "shell/hosts.h"
#include "shell/user_message.h"

namespace quobix {

class ItemList;
struct OfferPreview;
class PreviewTicket;
class RunEvents;
class Options;
class RunLog;

inline constexpr const char* kMessageCheckFileName = "请检查文件名是否正确！";
inline constexpr const char* kMessageEmptyList =
    "请先粘贴待采集的宝贝链接在地址栏，并点添加到列表后，再点生成数据包！";
inline constexpr const char* kMessageLoginFirst =
    "采集1688宝贝生成数据包时：\r\n请先登陆一下阿里网站，可用任意阿里或淘宝账号登陆\r\n"
    "点确定后弹出登陆窗口！";
inline constexpr const char* kMessageLoginFirstTitle = "注意：登陆才能匹配属性！不登陆采集无属性";
inline constexpr const char* kMessageTooManyItems =
    "每次采集数量不超过1000个，如超过，请按帮助拆分为几次分别采集！";
// A run's package file that is there already: the question (buttons "覆盖", "追加", "取消";
// the file follows); the refusal of "追加" to a file of another kind is run_dialogs.h's.
inline constexpr const char* kMessagePackageExists =
    "数据包文件已经存在。点<覆盖>用本次的宝贝替换它，点<追加>把本次的宝贝加在它后面，"
    "点<取消>不生成数据包：\r\n";

// The stop button's question; buttons Yes, No and Cancel, the question icon.
inline constexpr const char* kStopQuestionTitle = "是否将已完成的宝贝生成数据包！";
inline constexpr const char* kStopQuestionText =
    "点< 是 >---中止并将已完成的宝贝生成数据包！\r\n\r\n点< 否 >---直接中止！\r\n\r\n"
    "点<取消>---不中止返回继续处理！";
// The Run log line when the run ended while the stop question was open: the question closed
// itself (or its answer came too late) and the run finished as it would have.
inline constexpr const char* kStopQuestionWithdrawnLog =
    " 停止询问期间采集已经结束，询问自动关闭，本次不再中止。";

struct HarvestSessionSetup {
    ItemList& list;
    Options& options;
    // The choices of the last "确认" when the session begins (an earlier program run's, from
    // the settings file; the command line's flags); the session keeps every later answer.
    WizardOptions wizard;
    RunLog& log;
    RunEvents& events;
    RunDialogs& dialogs;
    Hosts hosts;
    std::filesystem::path desktop;  // where default packages go (shell/desktop_folder.h)
    SecurityCheckPolicy securityCheck = SecurityCheckPolicy::PauseAll;
    // The package kind of every run; std::nullopt: the kind last loaded or saved.
    std::optional<PackageKind> packageKind;
    // The options folder (property cache, the seller's Category table); empty: none is kept.
    std::filesystem::path optionsDir;
    // Writes the Item list where it is kept, once the harvested rows have left it at the end
    // of a run (the command line's list file, the desktop program's kept list); false when
    // it could not be written. Empty: the list is kept nowhere else. The run's journal goes
    // only when both the package and the list are written.
    std::function<bool()> saveList;
    // The length of one second of the check-wait option (tests shorten it).
    std::chrono::milliseconds checkWaitSecond{1000};
    // Asked at a start with RunStart::Resume, once the journal beside the package is read:
    // with the choices of the run it goes on with, or nullptr when there is none (the whole
    // list is harvested), and whether that run wrote the package file already (then it is
    // the run's own and is written again, whatever the seller said of a file there). False
    // refuses the start (StartResult::ResumeRefused); the front end has said why. Empty:
    // every resume goes ahead.
    std::function<bool(const RunChoices* earlier, bool packageIsTheRunsOwn)> resumeCheck{};
};

enum class StartResult {
    Started,
    AlreadyRunning,
    EmptyList,        // "请先粘贴待采集的宝贝链接..."
    TooManyItems,     // more than 1000 rows
    WizardCancelled,  // the Generation wizard was left with "取消"
    // The package file chosen is there already and is kept: "取消" was the answer, or "追加"
    // to a file that is not a package of the run's kind (said with a message).
    PackageKept,
    // The package file has the journal of a run that did not finish beside it: start again
    // with RunStart::Resume, or discardUnfinishedRun() first. Nothing was changed.
    UnfinishedRun,
    // The file at the journal's place cannot be used as one (no journal, damaged, of an
    // earlier version, a folder, a pipe), or no journal can be written there: the run does
    // not start unprotected. The message names the file and what is wrong.
    UnusableJournal,
    // Another run, of this program or a second one, is writing into the same package now.
    RunInProgress,
    // HarvestSessionSetup::resumeCheck refused the run the journal holds.
    ResumeRefused,
};

enum class RunStart {
    Fresh,
    // Go on with the unfinished run into the same package, as the same run: its package kind,
    // wizard choices and row options come from its journal (the wizard is not asked, the Run
    // log shows them); the items the journal holds that the list still has are not harvested
    // again, and the package gets their rows with the new ones. Without a journal, the same
    // as Fresh.
    Resume,
};

// The question the desktop program asks about an unfinished run, with the buttons
// "继续" (resume it) and "放弃" (delete its journal; its items are harvested again).
inline constexpr const char* kResumeQuestionTitle = "提示";
inline constexpr const char* kResumeButton = "继续";
inline constexpr const char* kDiscardButton = "放弃";
// The file name of the package, then the count of finished items.
UserMessage unfinishedRunQuestion(const std::string& packageName, std::size_t finishedItems);

// The Run log line of a resumed run: the count of items already done follows.
inline constexpr const char* kResumeLogPrefix =
    " 接着生成上次未完成的数据包，已完成的宝贝不再下载：";
// The Run log line of a resumed run: the run's choices follow (runChoicesSummary).
inline constexpr const char* kResumeChoicesLogPrefix = " 沿用这个数据包开始时的选项：";

// The Run log line of a journal in the default package folder that cannot be resumed and is
// passed over at the start; the failure's message (naming the file and what is wrong)
// follows.
inline constexpr const char* kPassedOverJournalLogPrefix = " 跳过无法续传的记录：";

// The Run log line of a list row (from 0) whose offer an earlier row holds: it is marked
// "重复" and harvested once, with that row.
std::string duplicateRowLog(const std::string& offerId, std::size_t row, std::size_t firstRow);
// The Run log line of a list row (from 0) whose journalled item names picture files that are
// missing or empty: it is harvested again.
std::string picturesMissingLog(const std::string& offerId, std::size_t row);
// The Run log line of a list row (from 0) whose offer the package appended to holds already.
std::string inPackageRowLog(const std::string& offerId, std::size_t row);

// The refusals of a journal that cannot be used (the failure's message names the file and
// what is wrong) and of a package another run is writing into.
UserMessage unusableJournalMessage(const Failure& failure);
UserMessage runInProgressMessage(const std::filesystem::path& journal);
// The refusal of a package folder in which no file can be made, naming the folder and what
// is wrong with it (packageFolderProblem).
UserMessage unusablePackageFolderMessage(const std::filesystem::path& folder,
                                         const Failure& failure);

// The front end's handle on runs: one for the whole program.
class Harvests {
public:
    virtual ~Harvests() = default;

    virtual SessionState& state() = 0;

    // "更改" after the file dialog returned `chosenFile` (not called when it was cancelled):
    // ".csv" appended when the name holds no "."; a name without a base name is refused
    // with "请检查文件名是否正确！" and empties the Save-path box.
    virtual void choosePackageFile(const std::string& chosenFile) = 0;

    // "生成数据包". While a run goes into the package file, each finished item is written
    // to the journal beside it (run_journal.h), from which a run cut short resumes.
    virtual StartResult startRun(RunStart how = RunStart::Fresh) = 0;

    // The journal of an unfinished run into the package file of the Save-path box; empty
    // when there is none, it cannot be used, a run is writing it, or the box shows no file.
    virtual std::filesystem::path unfinishedRunJournal() const = 0;
    // Deletes that journal: its items will be harvested again. False when it stays.
    virtual bool discardUnfinishedRun() = 0;
    // The journal of the newest unfinished run into the default package folder on the
    // desktop, where the runs go that were not given a file; empty when there is none (a
    // journal another run is writing is none). Each journal there that cannot be resumed is
    // passed over with a Run log line naming it (kPassedOverJournalLogPrefix).
    virtual std::filesystem::path unfinishedDefaultRun() const = 0;

    virtual void togglePause() = 0;
    virtual std::string pauseCaption() const = 0;

    // "停止": asks the stop question and acts on the answer. The workers go on while it is
    // open; when the run ends meanwhile the question is withdrawn (the window closes itself),
    // the Run log says so and StopAnswer::RunEnded comes back: an answer never acts on a run
    // that has ended.
    virtual StopAnswer stopClicked() = 0;
    // Acts as if the stop question had been answered; false when nothing was left to stop.
    virtual bool stop(StopMode mode) = 0;

    virtual bool running() const = 0;
    virtual bool waitUntilIdle(std::chrono::milliseconds timeout) = 0;

    // The Generation wizard's last confirmed choices, which a 商机助理 run and 预览 use as they
    // stand and the next wizard shows; safe from any thread.
    virtual WizardOptions wizardOptions() const = 0;
    // The choices of an earlier program run, once its settings file is read.
    virtual void setWizardOptions(const WizardOptions& options) = 0;

    // The maker's Brand-word list, for the next run's title cleaning.
    virtual void setBrandWords(std::vector<std::string> words) = 0;

    // What the last Package finishing did; std::nullopt before the first one.
    virtual std::optional<FinishingResult> lastFinishing() const = 0;

    // 预览: the offer through the whole pipeline as the next run would take it, on a thread of
    // its own; `done` is called on that thread with the result unless the ticket was
    // abandoned first. The session's end abandons every preview and waits for its thread.
    virtual std::shared_ptr<PreviewTicket> startPreview(std::string offerId,
                                                        std::function<void(OfferPreview)> done) = 0;
};

std::unique_ptr<Harvests> openHarvests(HarvestSessionSetup setup);

}  // namespace quobix
