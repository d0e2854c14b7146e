#include "harvest/run/harvest_run.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "harvest/item/row_check.h"
#include "harvest/page/detail_page.h"
#include "harvest/pictures/pictures.h"
#include "shell/run_log.h"
#include "web/transfer_abort.h"

namespace quobix {
namespace {

// The Run log's lines when the workers are paused and when they go on.
constexpr std::string_view kPausedLogText = " 暂停采集，点“继续”接着采集";
constexpr std::string_view kResumedLogText = " 继续采集";
// Runs `action` when the scope ends, whichever way it ends.
template <typename Action>
class AtScopeEnd {
public:
    explicit AtScopeEnd(Action action) : m_action(std::move(action)) {}
    ~AtScopeEnd() { m_action(); }
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;

private:
    Action m_action;
};

// The run whose worker this thread is, if any. Kept per thread, so a worker can tell it is
// one while the starting thread is still adding workers to the list.
thread_local const HarvestRun* t_workerOf = nullptr;

}  // namespace

HarvestRun::HarvestRun(RunLog& log, RunEvents& events) : m_log(log), m_events(events) {}

HarvestRun::~HarvestRun() {
    {
        RunControl::RunLock lock(m_control);
        if (m_ending == Ending::None) {
            m_ending = Ending::Discard;
        }
    }
    m_control.requestStop();
    joinWorkers();
}

bool HarvestRun::start(HarvestRunSetup setup) {
    // From a worker of the run that is ending, the workers could never be joined.
    if (running() || onWorkerThread()) {
        return false;
    }
    joinWorkers();  // the previous run's workers have all left their loops
    m_setup = std::move(setup);
    {
        RunControl::RunLock lock(m_control);
        m_nextRow = 0;
        m_total = m_setup.items.size();
        m_done = 0;
        m_successes = 0;
        m_finishedWorkers = 0;
        m_started = true;
        m_ending = Ending::None;
        m_items.clear();
        m_harvestedRows.clear();
        m_failures.clear();
        m_incomplete = 0;
        m_incompleteItems.clear();
        m_stopReason.clear();
    }
    m_checkWaits =
        m_setup.checkWait.count() > 0 ? std::make_unique<CheckWaits>(m_setup.checkWait) : nullptr;
    // A run that was stopped while paused left "继续" behind; the new workers are not paused.
    changePause(PauseChange::Clear);
    setPhase(RunPhase::Running);
    m_events.progress(m_setup.doneBefore, m_setup.doneBefore + m_setup.items.size());
    for (int number = 1; number <= kWorkerCount; ++number) {
        if (!startWorker(number)) {
            // As if the worker had found the run already taken: when it is the last to
            // leave, the run finishes here with what the others did.
            leave(number, 0);
        }
    }
    return true;
}

bool HarvestRun::startWorker(int number) {
    try {
        auto body = [this, number] { workerBody(number); };
        m_workers.push_back(m_setup.startThread ? m_setup.startThread(body) : std::thread(body));
        return m_workers.back().joinable();
    } catch (const std::exception& error) {
        log(" 线程：" + std::to_string(number) + " 无法启动：" + error.what());
        return false;
    }
}

bool HarvestRun::running() const {
    std::lock_guard lock(m_phaseMutex);
    return m_phase == RunPhase::Running;
}

void HarvestRun::togglePause() {
    if (running()) {
        changePause(PauseChange::Toggle);
    }
}

std::string HarvestRun::pauseCaption() const {
    return std::string(pauseCaptionOf(m_control.paused()));
}

void HarvestRun::changePause(PauseChange change) {
    std::lock_guard lock(m_pauseMutex);
    const bool wasPaused = m_control.paused();
    switch (change) {
        case PauseChange::Toggle:
            if (m_control.paused()) {
                m_control.resume();
            } else {
                m_control.pause();
            }
            break;
        case PauseChange::Pause:
            m_control.pause();
            break;
        case PauseChange::Clear:
            m_control.reset();
            break;
    }
    // A pause and its end are part of the run's story; clearing at a run's start is not.
    if (change != PauseChange::Clear && m_control.paused() != wasPaused) {
        log(m_control.paused() ? kPausedLogText : kResumedLogText);
    }
    m_events.pauseCaptionChanged(pauseCaptionOf(m_control.paused()));
}

bool HarvestRun::stop(StopMode mode) {
    {
        RunControl::RunLock lock(m_control);
        // Once the fifth worker has counted itself, the normal finishing owns the run.
        if (!m_started || m_finishedWorkers == kWorkerCount || m_ending != Ending::None) {
            return false;
        }
        m_ending = mode == StopMode::Package ? Ending::Package : Ending::Discard;
    }
    m_control.requestStop();
    return true;
}

bool HarvestRun::waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_phaseMutex);
    return m_idle.wait_for(lock, timeout,
                           [this] { return m_phase == RunPhase::Idle && m_phaseAnnounced; });
}

RunProgress HarvestRun::progress() const {
    RunControl::RunLock lock(m_control);
    return {m_total, m_nextRow, m_done, m_successes, m_finishedWorkers};
}

void HarvestRun::workerBody(int number) {
    t_workerOf = this;
    // Stop reaches a worker inside a long transfer, and pause holds it there, through the
    // transfer's abort check.
    web::ScopedAbortCheck abortCheck([this] { return !m_control.checkpoint(); });
    // One pacer for all five: the gap holds between the requests of different workers.
    web::ScopedPacer pacing(m_setup.pacer);
    std::size_t lastItem = 0;
    {
        // The worker's downloads beside its steps, on the run's threads, whose connections
        // serve every item. Its transfers have all ended before the worker leaves.
        web::FetchPool downloads(m_downloadThreads);
        // The next item, taken while the one before it was handled. A stop that comes first
        // leaves it as it was: never shown at work, it waits for a later run.
        std::optional<TakenItem> ahead;
        const auto takeNext = [&] { ahead = takeItemAhead(downloads); };
        while (m_control.checkpoint()) {
            const std::optional<TakenItem> taken =
                ahead ? std::exchange(ahead, std::nullopt) : takeItem();
            if (!taken) {
                break;
            }
            lastItem = taken->number;
            if (!handleItem(number, *taken, downloads, takeNext)) {
                // A stop cut the item short: it waits for a later run.
                announceState(taken->number, ItemState::Waiting);
                break;
            }
        }
    }
    leave(number, lastItem);
    t_workerOf = nullptr;
}

std::optional<HarvestRun::TakenItem> HarvestRun::takeItem() {
    // Testing and taking in one step: two workers can never both pass the test for the last
    // row.
    RunControl::RunLock lock(m_control);
    if (m_nextRow >= m_total) {
        return std::nullopt;
    }
    return TakenItem{++m_nextRow, {}};
}

std::optional<HarvestRun::TakenItem> HarvestRun::takeItemAhead(web::FetchPool& downloads) {
    std::optional<TakenItem> taken = takeItem();
    if (!taken) {
        return taken;
    }
    const web::ScopedAbortCheck runCheck([this] { return !m_control.checkpoint(); });
    taken->page = PendingFetches<web::FetchedPage>(
        &downloads, {m_setup.items[taken->number - 1].offerId}, [this](std::string_view offerId) {
            return requestDetailPage(offerId, m_setup.inputs.hosts);
        });
    return taken;
}

bool HarvestRun::handleItem(int number, const TakenItem& taken, web::FetchPool& downloads,
                            const std::function<void()>& takeNext) {
    const std::size_t itemNumber = taken.number;
    const RunItem& row = m_setup.items[itemNumber - 1];
    // On a resumed run the items an earlier run finished come first in the count.
    const ItemPosition at{number, m_setup.doneBefore + itemNumber,
                          m_setup.doneBefore + m_setup.items.size()};
    log(itemLogLine(ItemStep::Taken, at, row.name));
    announceState(itemNumber, ItemState::Working);

    ItemWork work;
    work.position = at;
    work.item.offerId = row.offerId;
    if (m_setup.inputs.options != nullptr) {
        work.options = m_setup.inputs.options->snapshot();
    }
    work.log = [this](std::string_view message) { log(message); };
    work.fetchPool = &downloads;

    // The item's time budget bounds its transfers as pause and stop do. The downloads still
    // going for an item that ended without them check it too, so it lives as long as they
    // do; they end at once, since the item is over.
    const auto budget = std::make_shared<ItemTimeBudget>(m_setup.itemTimeBudget);
    const auto checkpoint = [this, budget] {
        return budget->pass([this] { return m_control.checkpoint(); });
    };
    const auto itemOver = std::make_shared<std::atomic<bool>>(false);
    const AtScopeEnd endDownloads([&itemOver] { *itemOver = true; });
    web::ScopedAbortCheck budgetCheck(
        [checkpoint, budget, itemOver] { return *itemOver || !checkpoint() || budget->spent(); });
    // However the item ends without a row, the pictures it stored go with it.
    bool rowAdded = false;
    const AtScopeEnd removePictures([&] {
        if (!rowAdded) {
            removeStoredPictures(work, m_setup.inputs);
        }
    });
    const auto budgetReason = [&] {
        return timeBudgetSpentReason(
            std::chrono::duration_cast<std::chrono::seconds>(budget->budget()).count());
    };

    // A wait for the marketplace's check is held at the checkpoint: it is not the item's time.
    std::optional<ItemPage> itemPage = fetchItemPage(number, row, taken, checkpoint);
    if (!itemPage) {
        return false;
    }
    web::FetchedPage& fetched = itemPage->fetched;
    if (fetched.failure) {
        // Half a page would pass for an offer without stock or location: the item fails
        // here, and its row stays in the list for a later run.
        countDone(
            number, itemNumber,
            budget->spent() ? budgetReason() : detailPageFailedReason(fetched.failure->message));
        return true;
    }
    work.page = std::move(fetched.text);
    const int pageStatus = fetched.status;
    const bool securityCheck = itemPage->securityCheck;
    if (securityCheck) {
        // The worker keeps the page it holds: it has no title, so the item fails and its
        // row stays in the list for a later run.
        meetSecurityCheck(number, row);
        if (!checkpoint()) {
            return false;
        }
    }
    log(itemLogLine(ItemStep::BasicValues, at));
    if (!securityCheck) {
        takeNext();
    }
    // What a stage or the row building threw ends the item there, with its reason.
    std::optional<std::string> broken;
    for (const PipelineStage& stage : m_setup.pipeline) {
        broken = runStage(stage, work, m_setup.inputs);
        if (!checkpoint()) {
            return false;
        }
        if (work.noSpaceLeft) {
            stopForNoSpace(work);
            return false;
        }
        if (!broken && budget->spent()) {
            broken = budgetReason();
        }
        if (broken) {
            break;
        }
    }
    // What the row lacks, named in the Run log; the setting decides whether it is packaged.
    std::vector<RowValue> missing;
    if (!broken && !work.item.title.empty()) {
        RowCheck check = checkRow(work.item, m_setup.inputs.kind, m_setup.incompleteToPackage);
        missing = std::move(check.missing);
        if (!missing.empty()) {
            log(incompleteItemMessage(at, row.offerId, missing));
            keepPage(row.offerId, work.page, KeptPageReason::Incomplete);
        }
        if (check.failure) {
            broken = std::move(check.failure);
            RunControl::RunLock lock(m_control);
            ++m_incomplete;
        }
    }
    if (!broken && !work.item.title.empty()) {
        if (!addRow(row, itemNumber, work.item, work.page, missing)) {
            return false;
        }
        rowAdded = true;
        countDone(number, itemNumber);
    } else {
        // A check page has been kept when it came; an incomplete one just now.
        if (!securityCheck && missing.empty()) {
            keepPage(row.offerId, work.page, KeptPageReason::Failed);
        }
        countDone(number, itemNumber,
                  broken              ? std::move(*broken)
                  : securityCheck     ? std::string(kFailedSecurityCheck)
                  : pageStatus >= 400 ? detailPageStatusReason(pageStatus)
                                      : std::string(kFailedNoTitle));
    }
    return true;
}

bool HarvestRun::addRow(const RunItem& row, std::size_t itemNumber, const ItemRecord& record,
                        std::string_view detailPage, const std::vector<RowValue>& missing) {
    // Copied before the lock, which guards the Run state alone.
    auto kept = std::make_unique<ItemRecord>(record);
    ItemRecord* keptHere = kept.get();
    std::size_t slot = 0;
    {
        RunControl::RunLock lock(m_control);
        if (m_control.stopRequested()) {
            return false;  // the item was still in progress when the stop came
        }
        slot = m_items.size();
        m_items.push_back(std::move(kept));
        ++m_successes;
        if (!missing.empty()) {
            ++m_incomplete;
            m_incompleteItems.push_back({row.offerId, rowValueNames(missing), row.name});
        }
        m_harvestedRows.push_back(itemNumber - 1);
    }
    // Outside the run lock, which guards only the Run state. The finishing cannot overtake
    // this call: it runs once every worker has left, this one included.
    if (m_setup.rowAdded && m_setup.rowAdded(row, record, detailPage)) {
        std::unique_ptr<ItemRecord> released;
        RunControl::RunLock lock(m_control);
        if (slot < m_items.size() && m_items[slot].get() == keptHere) {
            released = std::move(m_items[slot]);
        }
    }
    if (m_setup.markDone) {
        m_setup.markDone(itemNumber - 1);
    }
    if (missing.empty()) {
        announceState(itemNumber, ItemState::Succeeded);
    } else {
        announceState(itemNumber, ItemState::Incomplete, rowValueNames(missing));
    }
    return true;
}

void HarvestRun::announceState(std::size_t itemNumber, ItemState state, std::string_view reason) {
    m_events.itemStateChanged(itemNumber, m_setup.items[itemNumber - 1].listRow, state, reason);
}

void HarvestRun::stopForNoSpace(const ItemWork& work) {
    const std::string reason = work.failure.value_or(std::string(kNoSpaceLeft));
    log(" " + reason + "，停止生成：已完成的宝贝写入数据包，其余宝贝留在列表中。");
    if (stop(StopMode::Package)) {
        // This worker has not left yet, so the finishing cannot have read the reason.
        RunControl::RunLock lock(m_control);
        m_stopReason = reason;
    }
}

void HarvestRun::countDone(int number, std::size_t itemNumber, std::optional<std::string> failure) {
    const RunItem& row = m_setup.items[itemNumber - 1];
    // The count, its lines and its progress in one step: however the workers' calls
    // interleave, the done lines and the figures climb one way.
    const std::lock_guard doneLine(m_doneLineMutex);
    if (failure) {
        announceState(itemNumber, ItemState::Failed, *failure);
    }
    std::size_t done = 0;
    {
        RunControl::RunLock lock(m_control);
        done = ++m_done;
        if (failure) {
            m_failures.push_back({row.offerId, *failure, row.name});
        }
    }
    const std::size_t total = m_setup.doneBefore + m_setup.items.size();
    const ItemPosition counted{number, m_setup.doneBefore + done, total};
    log(itemLogLine(ItemStep::Done, counted));
    if (failure) {
        log(itemLogLine(ItemStep::Failed, counted, *failure + offerLabel(row.offerId, row.name)));
    }
    m_events.progress(counted.item, total);
}

std::optional<HarvestRun::ItemPage> HarvestRun::fetchItemPage(
    int number, const RunItem& row, const TakenItem& taken,
    const std::function<bool()>& checkpoint) {
    bool takenAhead = taken.page.started();
    while (true) {
        ItemPage page{takenAhead ? taken.page.contents().front()
                                 : requestDetailPage(row.offerId, m_setup.inputs.hosts)};
        takenAhead = false;
        if (!checkpoint()) {
            return std::nullopt;
        }
        if (page.fetched.failure) {
            return page;
        }
        page.securityCheck = isSecurityCheck(page.fetched.text, m_setup.inputs.hosts);
        if (!page.securityCheck) {
            return page;
        }
        keepPage(row.offerId, page.fetched.text, KeptPageReason::Check);
        if (!m_checkWaits) {
            return page;
        }
        const std::optional<CheckWait> wait = m_checkWaits->meet();
        if (!wait) {
            // As a stop with "是": the package of what is done, the rest stays in the list.
            log(checkWaitsSpentMessage(number, row.offerId));
            stop(StopMode::Package);
            return std::nullopt;
        }
        if (!wait->joined) {
            log(checkWaitMessage(number, row.offerId, *wait));
            m_control.holdUntil(wait->until);
        }
        // Held here with every other worker; a pause or a stop acts at once.
        if (!checkpoint()) {
            return std::nullopt;
        }
    }
}

void HarvestRun::keepPage(std::string_view offerId, std::string_view page, KeptPageReason reason) {
    if (m_setup.keptPages.empty() || page.empty()) {
        return;
    }
    if (const auto kept = keepDetailPage(m_setup.keptPages, offerId, page, reason); !kept) {
        log(" 详情页没有保存：" + kept.failure().message);
    }
}

void HarvestRun::meetSecurityCheck(int number, const RunItem& row) {
    if (m_setup.securityCheck == SecurityCheckPolicy::FailItem) {
        log(securityCheckMessage(number));
        return;
    }
    // Every worker stops at its next safe point; this one at the checkpoint right after.
    changePause(PauseChange::Pause);
    log(securityCheckMessage(number));
    const std::string address = detailPageAddress(row.offerId, m_setup.inputs.hosts);
    m_events.securityCheck(address);
}

void HarvestRun::leave(int number, std::size_t lastItem) {
    FinishRequest request;
    Ending ending = Ending::None;
    {
        RunControl::RunLock lock(m_control);
        if (++m_finishedWorkers < kWorkerCount) {
            return;
        }
        ending = m_ending;
        request.total = m_total;
        request.successes = m_successes;
        request.items = std::move(m_items);
        m_items.clear();
        request.harvestedRows = std::move(m_harvestedRows);
        m_harvestedRows.clear();
        request.failures = std::move(m_failures);
        m_failures.clear();
        request.incomplete = m_incomplete;
        request.incompleteItems = std::move(m_incompleteItems);
        m_incompleteItems.clear();
        request.stopReason = std::move(m_stopReason);
        m_stopReason.clear();
    }
    if (ending != Ending::Discard && m_setup.finish) {
        request.normalEnd = ending == Ending::None;
        if (request.normalEnd) {
            request.workerNumber = number;
            request.lastItem = lastItem;
        }
        try {
            m_setup.finish(request);
        } catch (const std::exception& error) {
            log(std::string(" 数据包没有完成：") + error.what());
        }
    }
    if (m_setup.ended) {
        m_setup.ended();
    }
    setPhase(RunPhase::Idle);
}

void HarvestRun::setPhase(RunPhase phase) {
    {
        std::lock_guard lock(m_phaseMutex);
        m_phase = phase;
        m_phaseAnnounced = false;
    }
    m_events.runPhaseChanged(phase);
    {
        // Whoever waits for Idle wakes with every event of the run behind it.
        std::lock_guard lock(m_phaseMutex);
        m_phaseAnnounced = true;
    }
    m_idle.notify_all();
}

void HarvestRun::log(std::string_view message) {
    m_log.log(message);
}

bool HarvestRun::onWorkerThread() const {
    return t_workerOf == this;
}

void HarvestRun::joinWorkers() {
    for (std::thread& worker : m_workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    m_workers.clear();
}

}  // namespace quobix
