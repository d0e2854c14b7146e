#pragma once
// A Harvest run: five workers take the run's items one by one from a shared counter, pass
// each through the item pipeline, keep the record of every item that got a title, and the
// worker that leaves fifth hands the records to the Package finishing. Pause, the automatic
// pause on the marketplace's security check, and stop act on all workers at their next safe
// point (RunControl).
//
// The run knows neither the Item list nor the package file: it works on a copy of the rows
// taken at its start, and the caller supplies what records a finished item, what marks a
// row as done and the finishing.
//
// A stage that throws fails its item with the stage's name as the reason; the worker goes on
// with the next item. The workers are joined by the next start and by the destructor: start
// the next run, or destroy this one, from the front end's thread, never from inside the
// run's own callbacks or events.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harvest/item/kept_pages.h"
#include "harvest/item/pending_fetches.h"
#include "harvest/item/row_check.h"
#include "harvest/pictures/pictures.h"
#include "harvest/run/check_wait.h"
#include "harvest/run/item_pipeline.h"
#include "harvest/run/item_time_budget.h"
#include "harvest/run/run_control.h"
#include "harvest/run/run_events.h"
#include "harvest/run/run_policy.h"
#include "package/item_record.h"
#include "web/fetch_pool.h"
#include "web/page_request.h"
#include "web/request_pacer.h"

namespace quobix {

class RunLog;

// One row of the Item list as the run sees it.
struct RunItem {
    std::string offerId;      // column "ID"
    std::string name;         // column "名称"
    std::size_t listRow = 0;  // its row in the Item list (from 0), for the item's state events
};

// What the Package finishing gets from the run.
struct FinishRequest {
    // True when the fifth worker ran out of items; false when the run was stopped with a
    // package of what is done (no " 正在写文件..." line then).
    bool normalEnd = true;
    int workerNumber = 0;      // normal end: the worker that left fifth
    std::size_t lastItem = 0;  // normal end: the last item that worker handled (0: none)
    std::size_t total = 0;
    std::size_t successes = 0;
    // The finished items, one per success, in finishing order: the package's rows. Each is
    // its record, or null where rowAdded keeps the record itself (a run's journal): a run of
    // a thousand items does not hold a thousand records until its end.
    std::vector<std::unique_ptr<ItemRecord>> items;
    // The rows (indexes into the run's items, from 0) whose records are in `items`, in the
    // same order: exactly what the finishing takes out of the list.
    std::vector<std::size_t> harvestedRows;
    // The items that ended without a row, in finishing order (items a stop cut short are
    // not among them).
    std::vector<ItemFailure> failures;
    // Items whose rows lacked what every listable offer has (row_check.h), whether they
    // went into the package or failed.
    std::size_t incomplete = 0;
    // The incomplete items that went into the package, in finishing order, each with what
    // it lacks as its reason ("主图、类目").
    std::vector<ItemFailure> incompleteItems;
    // Why the run stopped itself ("" when it ran out of items or the user stopped it): a file
    // could not be written for lack of space.
    std::string stopReason;
};

struct HarvestRunSetup {
    std::vector<RunItem> items;
    // Items an earlier run into the same package finished (a resumed run): the progress and
    // the log's done counts go over the whole job, these counted done from the start.
    std::size_t doneBefore = 0;
    RunInputs inputs;
    ItemPipeline pipeline = standardPipeline();
    // The item's list row (from 0) gave a package row; for showing progress only.
    std::function<void(std::size_t row)> markDone;
    // The item's record has joined the run's finished items. Called on the worker's thread
    // after the run lock is released and before markDone, so an item is recorded here before
    // the list shows it done and before the finishing runs; an item a stop dropped never
    // comes. Calls from different workers may overlap and need not come in finishing order.
    // `detailPage` is the page the item was read from. True: the caller keeps the record for
    // the finishing, and the run lets go of its own (FinishRequest::items).
    std::function<bool(const RunItem& item, const ItemRecord& record, std::string_view detailPage)>
        rowAdded;
    // Package finishing; runs exactly once per run unless the run was stopped with Discard.
    std::function<void(FinishRequest&)> finish;
    // The last worker is leaving, after the finishing or instead of it; the run switches to
    // Idle right after.
    std::function<void()> ended;
    SecurityCheckPolicy securityCheck = SecurityCheckPolicy::PauseAll;
    // Positive: an item that meets the security check is not left to securityCheck; every
    // worker waits this long (doubling with each further check of the run, check_wait.h),
    // then the item is asked for again.
    std::chrono::milliseconds checkWait{0};
    // The pacer of the run's page requests, shared by its workers; null: no pacing.
    std::shared_ptr<web::RequestPacer> pacer;
    // An item whose row lacks what every listable offer has (row_check.h) goes into the
    // package all the same (true) or fails with what it lacks (false); the Run log names
    // what it lacks either way.
    bool incompleteToPackage = true;
    // Where a copy of the detail page of every item that ended incomplete or failed, or met
    // the security check, is kept (kept_pages.h); empty: none is kept.
    std::filesystem::path keptPages;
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
    std::size_t successes = 0;  // items finished with a record for the package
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
    // An item a worker took from the counter.
    struct TakenItem {
        std::size_t number = 0;  // K, from 1
        // Its detail page, coming in on the worker's pool when the worker took the item while
        // it handled the one before; not started when it took the item as it came to it.
        PendingFetches<web::FetchedPage> page;
    };
    // The next item from the counter; std::nullopt when every item has been taken.
    std::optional<TakenItem> takeItem();
    // Takes the next item and hands its page request to `downloads`, under the run's pause
    // and stop alone: the page belongs to no item's time yet.
    std::optional<TakenItem> takeItemAhead(web::FetchPool& downloads);
    struct ItemPage {
        web::FetchedPage fetched;
        bool securityCheck = false;
    };
    // The item's detail page (the one taken ahead, else requested now); while the run waits
    // out checks, asked for again after each wait. std::nullopt when the worker must leave (a
    // stop, or the waits ran out and the run stops with a package).
    std::optional<ItemPage> fetchItemPage(int number, const RunItem& row, const TakenItem& taken,
                                          const std::function<bool()>& checkpoint);
    void keepPage(std::string_view offerId, std::string_view page, KeptPageReason reason);
    // False when the worker was stopped in the middle of the item. `takeNext` is called once
    // the item's own page has come and is an offer's: the worker takes its next item then,
    // so that its page comes in while this one's steps run.
    bool handleItem(int number, const TakenItem& taken, web::FetchPool& downloads,
                    const std::function<void()>& takeNext);
    // A file of the item could not be written for lack of space: the run stops as the stop
    // button's "是" does, and says why.
    void stopForNoSpace(const ItemWork& work);
    // The item's record joins the finished items; false when a stop came first and dropped
    // it.
    bool addRow(const RunItem& row, std::size_t itemNumber, const ItemRecord& record,
                std::string_view detailPage, const std::vector<RowValue>& missing);
    void meetSecurityCheck(int number, const RunItem& row);
    // The item is through: "第：D/T 个宝贝 下载完成！" with D the items done so far, the same
    // count the progress shows, and for a failed item the line naming it and why; the front
    // end hears the item's new state and the progress.
    void countDone(int number, std::size_t itemNumber, std::optional<std::string> failure = {});
    void announceState(std::size_t itemNumber, ItemState state, std::string_view reason = {});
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
    std::vector<std::unique_ptr<ItemRecord>> m_items;  // one per success, in finishing order
    std::vector<std::size_t> m_harvestedRows;
    std::vector<ItemFailure> m_failures;
    std::size_t m_incomplete = 0;
    std::vector<ItemFailure> m_incompleteItems;  // packaged, with what they lack
    std::unique_ptr<CheckWaits> m_checkWaits;    // null: checks are left to the policy
    std::string m_stopReason;

    std::mutex m_pauseMutex;     // one pause change and its caption at a time
    std::mutex m_doneLineMutex;  // one item through at a time: its count, lines and progress

    mutable std::mutex m_phaseMutex;
    std::condition_variable m_idle;
    RunPhase m_phase = RunPhase::Idle;
    bool m_phaseAnnounced = true;
    // The threads of every worker's downloads, kept from run to run; last, so that they end
    // before anything their jobs reach.
    std::shared_ptr<web::FetchThreads> m_downloadThreads =
        std::make_shared<web::FetchThreads>(kRunDownloadThreads);
};

}  // namespace quobix
