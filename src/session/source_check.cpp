#include "session/source_check.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "base/file_lock.h"
#include "base/path_text.h"
#include "catalogue/catalogue.h"
#include "catalogue/source_changes.h"
#include "harvest/page/detail_page.h"
#include "harvest/run/check_wait.h"
#include "harvest/run/run_control.h"
#include "session/page_snapshot.h"
#include "web/request_pacer.h"
#include "web/transfer_abort.h"

namespace quobix {
namespace {

constexpr std::int64_t kSecondsPerDay = std::int64_t{24} * 60 * 60;

// What one look at an offer's page gave.
enum class Look { Taken, NotChecked, Stopped };

struct OfferLook {
    Look look = Look::NotChecked;
    OfferSnapshot snapshot;
};

// Not found or removed for good: the offer is gone. Any other error says nothing about it.
bool answersGone(int status) {
    return status == 404 || status == 410;
}

// The shared state of one check's workers.
struct CheckJob {
    CheckJob(const SourceCheckSetup& checkSetup, Catalogue& checked, RunControl& runControl,
             std::vector<std::string> selected)
        : setup(checkSetup), catalogue(checked), control(runControl), offers(std::move(selected)) {}

    const SourceCheckSetup& setup;
    Catalogue& catalogue;
    RunControl& control;
    std::vector<std::string> offers;
    std::optional<CheckWaits> waits;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;  // the values below
    std::size_t done = 0;
    SourceCheckReport report;
};

OfferLook lookAt(const std::string& offerId, CheckJob& job) {
    while (true) {
        const web::FetchedPage fetched = requestDetailPage(offerId, job.setup.hosts);
        if (job.control.stopRequested()) {
            return {Look::Stopped, {}};
        }
        if (fetched.failure) {
            return {Look::NotChecked, {}};
        }
        if (!isSecurityCheck(fetched.text, job.setup.hosts)) {
            if (answersGone(fetched.status)) {
                OfferSnapshot gone;
                gone.offerId = offerId;
                gone.gone = true;
                return {Look::Taken, std::move(gone)};
            }
            if (fetched.status >= 400) {
                return {Look::NotChecked, {}};
            }
            return {Look::Taken, snapshotOfPage(offerId, fetched.text)};
        }
        // The marketplace's check is never taken for a removed offer: waited out as a
        // harvest waits, or the offer stays unchecked.
        const std::optional<CheckWait> wait = job.waits ? job.waits->meet() : std::nullopt;
        if (!wait) {
            return {Look::NotChecked, {}};
        }
        if (!wait->joined) {
            job.control.holdUntil(wait->until);
        }
        if (!job.control.checkpoint()) {
            return {Look::Stopped, {}};
        }
    }
}

// The changes since the last look that saw what this one is compared with, and the look
// recorded; false when it could not be recorded (the offer then counts as not checked, so
// that the next check finds its changes again).
bool recordLook(OfferSnapshot& snapshot, Catalogue& catalogue, std::vector<SourceChange>& changes) {
    const std::optional<OfferSnapshot> newest = catalogue.latest(snapshot.offerId);
    const std::optional<OfferSnapshot> newestSeen =
        newest && newest->gone ? catalogue.latest(snapshot.offerId, true) : newest;
    const OfferSnapshot* before =
        baselineOf(newest ? &*newest : nullptr, newestSeen ? &*newestSeen : nullptr, snapshot);
    snapshot.origin = SnapshotOrigin::Check;
    snapshot.takenAt = catalogueSeconds(std::chrono::system_clock::now());
    if (!catalogue.record(snapshot)) {
        return false;
    }
    if (before != nullptr) {
        changes = compareSnapshots(*before, snapshot);
        const std::optional<CopyRecord> copy = catalogue.lastCopy(snapshot.offerId);
        for (SourceChange& change : changes) {
            change.package = copy ? copy->package : std::string();
        }
    }
    return true;
}

void workerBody(CheckJob& job, const std::shared_ptr<web::RequestPacer>& pacer) {
    const web::ScopedPacer pacing(pacer);
    const web::ScopedAbortCheck abort([&job] { return !job.control.checkpoint(); });
    while (job.control.checkpoint()) {
        const std::size_t index = job.next++;
        if (index >= job.offers.size()) {
            return;
        }
        const std::string& offerId = job.offers[index];
        OfferLook look = lookAt(offerId, job);
        if (look.look == Look::Stopped) {
            return;
        }
        std::vector<SourceChange> changes;
        const bool taken =
            look.look == Look::Taken && recordLook(look.snapshot, job.catalogue, changes);
        std::size_t done = 0;
        {
            std::lock_guard lock(job.mutex);
            if (taken) {
                ++job.report.checked;
                job.report.changes.insert(job.report.changes.end(), changes.begin(), changes.end());
            } else {
                job.report.notChecked.push_back(offerId);
            }
            done = ++job.done;
        }
        if (job.setup.progress) {
            job.setup.progress(done, job.offers.size());
        }
    }
}

}  // namespace

std::vector<std::string> selectedOffers(Catalogue& catalogue, const SourceCheckSelection& selection,
                                        std::chrono::system_clock::time_point now) {
    const std::set<std::string> named(selection.offerIds.begin(), selection.offerIds.end());
    const std::int64_t nowSeconds = catalogueSeconds(now);
    std::vector<std::string> offers;
    for (const CatalogueEntry& entry : catalogue.entries()) {
        if (!named.empty() && named.count(entry.offerId) == 0) {
            continue;
        }
        if (!selection.package.empty() && entry.package != selection.package) {
            continue;
        }
        const std::int64_t lastLook = std::max(entry.copiedAt, entry.checkedAt);
        if (selection.olderThanDays &&
            nowSeconds - lastLook < std::int64_t{*selection.olderThanDays} * kSecondsPerDay) {
            continue;
        }
        offers.push_back(entry.offerId);
    }
    return offers;
}

SourceCheck::SourceCheck(CatalogueHandle& catalogue)
    : m_catalogue(catalogue), m_control(std::make_unique<RunControl>()) {}

SourceCheck::~SourceCheck() = default;

SourceCheckOutcome SourceCheck::run(const SourceCheckSetup& setup) {
    SourceCheckOutcome outcome;
    const std::shared_ptr<Catalogue> catalogue = m_catalogue.get();
    if (!catalogue) {
        outcome.refusal = SourceCheckRefusal::NoCatalogue;
        outcome.message = "没有可用的货源目录：先生成数据包，复制过的宝贝才会记在货源目录中。";
        return outcome;
    }
    // One check at a time: two would read every offer twice and record each look twice.
    Result<FileLock> lock = FileLock::acquire(pathOfUtf8(utf8Of(catalogue->file()) + "-check"),
                                              std::chrono::milliseconds(0));
    if (!lock) {
        outcome.refusal = SourceCheckRefusal::Busy;
        outcome.message = "另一个货源检查正在使用货源目录：" + utf8Of(catalogue->file());
        return outcome;
    }
    CheckJob job(setup, *catalogue, *m_control,
                 selectedOffers(*catalogue, setup.selection, std::chrono::system_clock::now()));
    if (job.offers.empty()) {
        outcome.refusal = SourceCheckRefusal::NothingToCheck;
        outcome.message = "货源目录中没有要检查的宝贝：" + utf8Of(catalogue->file());
        return outcome;
    }
    if (setup.checkWait.count() > 0) {
        job.waits.emplace(setup.checkWait);
    }
    m_control->reset();
    const auto pacer = marketplacePacer(setup.pace, setup.hosts);
    std::vector<std::thread> workers;
    const std::size_t count = std::min<std::size_t>(kSourceCheckWorkers, job.offers.size());
    for (std::size_t i = 0; i < count; ++i) {
        workers.emplace_back([&job, &pacer] { workerBody(job, pacer); });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    outcome.report = std::move(job.report);
    outcome.report.stopped = m_control->stopRequested();
    sortForReport(outcome.report.changes);
    return outcome;
}

void SourceCheck::togglePause() {
    if (m_control->paused()) {
        m_control->resume();
    } else {
        m_control->pause();
    }
}

bool SourceCheck::paused() const {
    return m_control->paused();
}

void SourceCheck::stop() {
    m_control->requestStop();
}

}  // namespace quobix
