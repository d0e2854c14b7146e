#pragma once
// One offer into a package of its own ("quobix-cli offer"): a run of one. The offer goes
// through the run a harvest makes (its pipeline, pictures stored beside the package, the row
// check, the journal) and the same finishing (link handling, the writer), so its row is the
// row a harvest of the same offer with the same choices writes.

#include <filesystem>
#include <optional>
#include <string>

#include "harvest/run/offer_outcome.h"  // IWYU pragma: export
#include "session/harvests.h"

namespace quobix {

struct SingleOfferSetup {
    std::string offerId;
    // The package file; "" for a new file name in the current folder. A file there already
    // is replaced (the front end has checked that the seller wants it).
    std::string packagePath;
    PackageKind kind = PackageKind::Taobao;
    Options& options;
    WizardOptions wizard;  // the wizard's answer
    RunLog& log;
    RunEvents& events;
    RunDialogs& dialogs;
    Hosts hosts;
    std::filesystem::path optionsDir;
};

// What the offer came to. A failed offer's `reason` is the run's failure reason; the
// outcome tells apart the two a seller acts on (a removed offer, the marketplace's check).
struct SingleOfferResult {
    StartResult start = StartResult::Started;
    std::string packagePath;  // as the run took it
    OfferOutcome outcome = OfferOutcome::NoPage;
    std::string reason;
    std::string title;  // the item's title as its row has it; "" when it got none
    std::optional<FinishingResult> finishing;
};

// Blocks until the package is written or the offer failed (no file is written then).
SingleOfferResult harvestSingleOffer(const SingleOfferSetup& setup);

}  // namespace quobix
