#pragma once
// The source check: reads the detail page of each catalogued offer again (the page only: no
// pictures, no category search, no property list), records what it shows as a snapshot and
// reports what changed since the last look. Five workers, the pacing and the waits of a
// harvest for the marketplace's check; pause and stop as a run's.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/source_change.h"  // IWYU pragma: export (SourceChange)
#include "session/offer_catalogue.h"
#include "shell/hosts.h"

namespace quobix {

class RunControl;

inline constexpr int kSourceCheckWorkers = 5;

// Which offers of the catalogue a check reads; every one when nothing narrows it.
struct SourceCheckSelection {
    std::vector<std::string> offerIds;  // only these (those the catalogue holds)
    std::string package;                // only those last copied into this package file
    // Only those not looked at (copied or checked) for at least this many days.
    std::optional<int> olderThanDays;
};

struct SourceCheckSetup {
    Hosts hosts;
    SourceCheckSelection selection;
    // The least time between two page requests across the workers; 0: no pacing.
    std::chrono::milliseconds pace{0};
    // Positive: an offer that meets the marketplace's check is asked for again after every
    // worker waited this long (doubling as a harvest's waits do); 0: it is not checked.
    std::chrono::milliseconds checkWait{0};
    // After every offer, from a worker's thread.
    std::function<void(std::size_t done, std::size_t total)> progress;
};

struct SourceCheckReport {
    std::size_t checked = 0;
    std::vector<std::string> notChecked;  // no answer, an error status, or the check
    std::vector<SourceChange> changes;    // in the report's order (sortForReport)
    bool stopped = false;                 // stop() ended it before every offer was read
};

// Why a check did not start.
enum class SourceCheckRefusal {
    NoCatalogue,     // the options folder holds no usable catalogue
    NothingToCheck,  // the catalogue holds no offer the selection names
    Busy,            // another check holds the catalogue
};

struct SourceCheckOutcome {
    std::optional<SourceCheckRefusal> refusal;  // none: the check ran
    std::string message;                        // the refusal in plain words
    SourceCheckReport report;
};

class SourceCheck {
public:
    explicit SourceCheck(CatalogueHandle& catalogue);
    ~SourceCheck();
    SourceCheck(const SourceCheck&) = delete;
    SourceCheck& operator=(const SourceCheck&) = delete;

    // Reads every selected offer and returns when they are through, or when stop() came.
    SourceCheckOutcome run(const SourceCheckSetup& setup);

    // From any thread while run() goes.
    void togglePause();
    bool paused() const;
    void stop();

private:
    CatalogueHandle& m_catalogue;
    std::unique_ptr<RunControl> m_control;
};

// The offers of the catalogue a selection names, in the catalogue's order.
std::vector<std::string> selectedOffers(Catalogue& catalogue, const SourceCheckSelection& selection,
                                        std::chrono::system_clock::time_point now);

}  // namespace quobix
