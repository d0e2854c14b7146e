#pragma once
// A Harvest run: five workers take the run's items one by one from a shared counter, pass
// each through the item pipeline, append a package row for every item that got a title,
// and the worker that leaves fifth hands the rows to the Package finishing. Pause, the
// automatic pause on the marketplace's security check, and stop act on all workers at their
// next safe point (RunControl).
//
// The run knows neither the Item list nor the package file: it works on a copy of the rows
// taken at its start, and the caller supplies the row builder, what marks a row as done and
// the finishing.
//
// A stage that throws fails its item with the stage's name as the reason; the worker goes on
// with the next item. The workers are joined by the next start and by the destructor: start
// the next run, or destroy this one, from the front end's thread, never from inside the
// run's own callbacks or events.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "harvest/run/item_pipeline.h"
#include "harvest/run/item_time_budget.h"
#include "harvest/run/run_control.h"
#include "harvest/run/run_events.h"
#include "package/item_record.h"
#include "web/fetch_pool.h"

namespace quobix {

class RunLog;

// One row of the Item list as the run sees it.
struct RunItem {
    std::string offerId;  // column "ID"
    std::string name;     // column "名称"
};

// What the Package finishing gets from the run.
// An item that gave no row, and why.
struct ItemFailure {
    std::string offerId;
    std::string reason;  // a few words for the seller (run_log_lines.h)
    friend bool operator==(const ItemFailure&, const ItemFailure&) = default;
};

struct FinishRequest {
    // True when the fifth worker ran out of items; false when the run was stopped with a
    // package of what is done (no " 正在写文件..." line then).
    bool normalEnd = true;
    int workerNumber = 0;      // normal end: the worker that left fifth
    std::size_t lastItem = 0;  // normal end: the last item that worker handled (0: none)
    std::size_t total = 0;
    std::size_t successes = 0;
    std::string body;  // the Package body: one row per success, in finishing order
    // The rows (indexes into the run's items, from 0) whose package rows are in the body, in
    // finishing order: exactly what the finishing takes out of the list.
    std::vector<std::size_t> harvestedRows;
    // The items that ended without a row, in finishing order (items a stop cut short are
    // not among them).
    std::vector<ItemFailure> failures;
    // Why the run stopped itself ("" when it ran out of items or the user stopped it): a file
    // could not be written for lack of space.
    std::string stopReason;
};

enum class SecurityCheckPolicy {
    // Pause every worker until the user has solved the captcha and presses "继续".
    PauseAll,
    // Without a window to solve it in: log the line and let the item fail.
    FailItem,
};

// How the user ends a run early.
enum class StopMode {
    Package,  // "是": end the workers, then finish with the rows done so far
    Discard,  // "否": end the workers, write nothing
};

struct HarvestRunSetup {
    std::vector<RunItem> items;
    RunInputs inputs;
    ItemPipeline pipeline = standardPipeline();
    // The row of an item with a title, line end included.
    std::function<std::string(const ItemRecord&, PackageKind)> buildRow;
    // The item's list row (from 0) gave a package row; for showing progress only.
    std::function<void(std::size_t row)> markDone;
    // The item's package row has joined the Package body. Called on the worker's thread
    // after the run lock is released and before markDone, so an item is recorded here before
    // the list shows it done and before the finishing runs; a row a stop dropped never comes.
    // Calls from different workers may overlap and need not come in body order.
    std::function<void(const RunItem& item, const std::string& packageRow)> rowAdded;
    // Package finishing; runs exactly once per run unless the run was stopped with Discard.
    std::function<void(FinishRequest&)> finish;
    // The last worker is leaving, after the finishing or instead of it; the run switches to
    // Idle right after.
    std::function<void()> ended;
    SecurityCheckPolicy securityCheck = SecurityCheckPolicy::PauseAll;
    // How long one item may take, pauses left out (item_time_budget.h).
    std::chrono::milliseconds itemTimeBudget = kItemTimeBudget;
    // Starts one worker thread; std::thread's own constructor unless replaced (tests make it
    // fail). A worker whose thread cannot start counts as one that found no item.
    std::function<std::thread(std::function<void()>)> startThread;
};

struct RunProgress {
    std::size_t total = 0;
    std::size_t taken = 0;      // the next-row counter
    std::size_t done = 0;       // items through: the item-done or the failure line written
    std::size_t successes = 0;  // rows in the Package body
    int finishedWorkers = 0;
};

class HarvestRun {
public:
    static constexpr int kWorkerCount = 5;

    HarvestRun(RunLog& log, RunEvents& events);
    ~HarvestRun();  // ends a run that still goes, without finishing
    HarvestRun(const HarvestRun&) = delete;
    HarvestRun& operator=(const HarvestRun&) = delete;

    // Start workers: resets the Run state, starts workers 1 to 5 and switches to Running.
    // False (nothing happens) while a run goes. Call it from the front end's thread.
    bool start(HarvestRunSetup setup);

    bool running() const;

    // The pause button: pauses every worker when they run, resumes them when they are
    // paused, and shows the caption of the new state. Nothing while no run goes.
    void togglePause();
    // The caption of the pause state: "继续" while the workers are paused, else "暂停".
    std::string pauseCaption() const;

    // Ends every worker at its next safe point; the last one to leave then finishes the
    // package (Package) or just switches to Idle (Discard). Returns at once. False when there
    // is nothing left to stop: no run, already stopping, or the normal finishing has begun.
    bool stop(StopMode mode);

    // Waits until the run is Idle (finished or stopped); false on time-out.
    bool waitUntilIdle(std::chrono::milliseconds timeout);

    RunProgress progress() const;
    RunControl& control() { return m_control; }

private:
    enum class Ending { None, Package, Discard };

    void workerBody(int number);
    // False when the worker was stopped in the middle of the item.
    bool handleItem(int number, std::size_t itemNumber, web::FetchPool& pictures);
    // A file of the item could not be written for lack of space: the run stops as the stop
    // button's "是" does, and says why.
    void stopForNoSpace(const ItemWork& work);
    // The item's package row joins the body; false when a stop came first and dropped it.
    bool addRow(const RunItem& row, std::size_t itemNumber, const std::string& packageRow);
    void meetSecurityCheck(int number, const RunItem& row);
    // Logs the item's done line and the reason line, and counts the failure.
    void failItem(int number, std::size_t itemNumber, const RunItem& row, std::string reason);
    // One more item is through (done or failed); tells the front end.
    void countDone(std::size_t total);
    void leave(int number, std::size_t lastItem);
    enum class PauseChange { Toggle, Pause, Clear };
    // Changes the pause state and announces its caption in one step, so that the captions
    // the front end sees follow the state changes in their order.
    void changePause(PauseChange change);
    bool startWorker(int number);
    void setPhase(RunPhase phase);
    void log(std::string_view message);
    bool onWorkerThread() const;
    void joinWorkers();

    RunLog& m_log;
    RunEvents& m_events;
    RunControl m_control;
    HarvestRunSetup m_setup;
    std::vector<std::thread> m_workers;

    // Run state, under the run lock.
    std::size_t m_nextRow = 0;
    std::size_t m_total = 0;
    std::size_t m_done = 0;
    std::size_t m_successes = 0;
    int m_finishedWorkers = 0;
    bool m_started = false;
    Ending m_ending = Ending::None;
    std::string m_body;
    std::vector<std::size_t> m_harvestedRows;
    std::vector<ItemFailure> m_failures;
    std::string m_stopReason;

    std::mutex m_pauseMutex;  // one pause change and its caption at a time

    mutable std::mutex m_phaseMutex;
    std::condition_variable m_idle;
    RunPhase m_phase = RunPhase::Idle;
    bool m_phaseAnnounced = true;
};

}  // namespace quobix
