#pragma once
// What a Harvest run tells its front end, and the control states the front end applies. The
// Run log lines go to the RunLog sink (shell/run_log.h); everything else comes through
// RunEvents.
//
// Calls arrive on worker threads as well as on the thread that started or stopped the run.
// An implementation hands each call to its own thread and returns (the GUI queues it onto
// the UI thread; the command line prints under a lock); it must not wait for a thread that
// may itself be waiting for the run to end.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/item_state.h"

namespace quobix {

// The captions of the pause button "暂停按钮". The caption shows the pause state and is
// derived from it (RunControl::paused()), never the other way round.
inline constexpr std::string_view kPauseCaption = "暂停";
inline constexpr std::string_view kResumeCaption = "继续";

constexpr std::string_view pauseCaptionOf(bool paused) {
    return paused ? kResumeCaption : kPauseCaption;
}

enum class RunPhase {
    Idle,
    Running,  // also while paused: pausing changes only the pause button's caption
};

// The Main window's controls that the run enables and disables, by their form names.
enum class RunControlId {
    Start,       // "开始" (生成数据包)
    Pause,       // "暂停按钮" (暂停 / 继续)
    Stop,        // "停止按钮" (停止)
    AddToList,   // "添加到列表" (添加到列表)
    ImportList,  // "添加到列表1" (导入列表)
    Change,      // "添加到列表2" (更改)
    ItemList,    // "超级列表框1" (the Item list; read-only while its list is locked)
    Delete,      // "按钮6" (删除)
    Clear,       // "按钮7" (清空)
};
inline constexpr std::size_t kRunControlCount = 9;

struct RunControlState {
    RunControlId control;
    bool enabledWhenIdle;
    bool enabledWhenRunning;

    bool enabled(RunPhase phase) const {
        return phase == RunPhase::Idle ? enabledWhenIdle : enabledWhenRunning;
    }
};

// Only the pause and stop buttons work while a run goes; everything that would change the
// list or the package path waits for Idle. The Item list itself stays usable for reading:
// the seller scrolls it, searches it and follows the rows' states, while the locked list
// refuses every change.
inline constexpr std::array<RunControlState, kRunControlCount> kRunControlStates{{
    {RunControlId::Start, true, false},
    {RunControlId::Pause, false, true},
    {RunControlId::Stop, false, true},
    {RunControlId::AddToList, true, false},
    {RunControlId::ImportList, true, false},
    {RunControlId::Change, true, false},
    {RunControlId::ItemList, true, true},
    {RunControlId::Delete, true, false},
    {RunControlId::Clear, true, false},
}};

// An item that gave no row, and why.
struct ItemFailure {
    std::string offerId;
    std::string reason;  // a few words for the seller (run_log_lines.h)
    std::string name;    // the item's "名称" in the list; empty when it had none
    friend bool operator==(const ItemFailure&, const ItemFailure&) = default;
};

// The figures of a run: items in it, items that gave a row, items that did not.
struct RunCounts {
    std::size_t total = 0;
    std::size_t successes = 0;
    std::size_t failures = 0;
    // Items whose rows lacked what every listable offer has ("不完整"): among the successes
    // when such rows are packaged, among the failures when they are kept out.
    std::size_t incomplete = 0;
    // Items a stop left untouched ("未处理"): never started or cut short, still in the list.
    // Neither successes nor failures.
    std::size_t left = 0;

    friend bool operator==(const RunCounts&, const RunCounts&) = default;
};

// What the Summary window ("复制完成！") shows of a run that went through Package finishing.
struct RunSummary : RunCounts {
    // The items that gave no row, in finishing order (items a stop cut short are not among
    // them).
    std::vector<ItemFailure> failed;
    // The items that went into the package incomplete, each with what it lacks as its
    // reason ("主图、类目"), in finishing order.
    std::vector<ItemFailure> incompleteItems;
    // The package file written; empty when none was written.
    std::string packagePath;
    // The run was stopped (by the seller, or by a full disk) before its items were through.
    bool stopped = false;
    // Offers left out of the run because an earlier run had copied them.
    std::size_t skippedCopied = 0;
    // Why the run stopped itself before its items were through ("" when it ran out of items
    // or the user stopped it): a file could not be written for lack of space.
    std::string stopReason;
    // List rows left out because an earlier row holds their offer ("重复"); not in the total.
    std::size_t duplicates = 0;
    // List rows left out because the package appended to holds their offer already; not in
    // the total.
    std::size_t alreadyInPackage = 0;

    friend bool operator==(const RunSummary&, const RunSummary&) = default;
};

// Where a run stands, as the progress line beside the bar and on the command line shows it.
struct RunProgressFigures {
    std::size_t done = 0;    // items through, successes and failures (an earlier run's too)
    std::size_t failed = 0;  // items of this run that gave no row
    std::size_t total = 0;
    bool paused = false;
    // The time the run still needs at its pace so far, paused time left out; none before
    // this run has finished an item.
    std::optional<std::chrono::seconds> timeLeft;

    std::size_t left() const { return total - std::min(done, total); }
    friend bool operator==(const RunProgressFigures&, const RunProgressFigures&) = default;
};

class RunEvents {
public:
    virtual ~RunEvents() = default;

    // Apply kRunControlStates for the phase.
    virtual void runPhaseChanged(RunPhase) {}

    // The pause button's new caption (kPauseCaption or kResumeCaption).
    virtual void pauseCaptionChanged(std::string_view) {}

    // A worker met the marketplace's security check and every worker is pausing. The login
    // window, when the user opens it with the login button, now shows `loginAddress` (the
    // item's detail page) so that the captcha can be solved there.
    virtual void securityCheck(const std::string& /*loginAddress*/) {}

    // Item `itemNumber` of the run (from 1), which is row `listRow` of the Item list as the
    // run found it (RunItem::listRow), changed its state: a worker took it (Working), it gave
    // a package row (Succeeded), it failed (Failed, with the reason of its failure line in
    // the Run log), or a stop cut it short (Waiting again).
    virtual void itemStateChanged(std::size_t /*itemNumber*/, std::size_t /*listRow*/,
                                  ItemState /*state*/, std::string_view /*reason*/) {}

    // Items finished (successes and failures) out of the run's total.
    virtual void progress(std::size_t /*done*/, std::size_t /*total*/) {}

    // The run's figures changed: an item is through, or the run paused or resumed. The
    // session works them out from the events above (progress_tracking_events.h).
    virtual void progressFigures(const RunProgressFigures& /*figures*/) {}

    // The Save-path box's text changed (a path generated at run start, the default text
    // put back after the package was written).
    virtual void savePathChanged(const std::string&) {}

    // Open the Summary window, without blocking.
    virtual void summary(const RunSummary&) {}
};

}  // namespace quobix
