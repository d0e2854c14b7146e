#include "session/single_offer.h"

#include <chrono>
#include <memory>
#include <mutex>

#include "collect/item_list.h"
#include "harvest/item/run_log_lines.h"
#include "package/package_paths.h"
#include "session/harvest_session.h"
#include "shell/desktop_folder.h"
#include "shell/options.h"

namespace quobix {
namespace {

// The reasons a seller acts on, told apart from the others.
OfferOutcome outcomeOfFailure(const std::string& reason) {
    if (reason == kFailedNoTitle) {
        return OfferOutcome::NoTitle;
    }
    if (reason == kFailedSecurityCheck) {
        return OfferOutcome::SecurityCheck;
    }
    return OfferOutcome::StageFailed;
}

}  // namespace

SingleOfferResult harvestSingleOffer(const SingleOfferSetup& setup) {
    ItemList list;
    list.append({ItemRow{.name = {}, .price = {}, .address = {}, .id = setup.offerId}});
    // No login window to open: the offer goes with the cookies there are.
    setup.options.setLoginWindowOnce(true);
    // The seller names this offer: a copy made before is no reason to leave it out.
    setup.options.setSkipCopied(false);
    HarvestSession session(HarvestSessionSetup{.list = list,
                                               .options = setup.options,
                                               .wizard = setup.wizard,
                                               .log = setup.log,
                                               .events = setup.events,
                                               .dialogs = setup.dialogs,
                                               .hosts = setup.hosts,
                                               .desktop = desktopFolder(),
                                               .securityCheck = SecurityCheckPolicy::FailItem,
                                               .packageKind = setup.kind,
                                               .optionsDir = setup.optionsDir,
                                               .saveList = {}});
    // The title as the row gets it, seen after the last stage.
    auto title = std::make_shared<std::string>();
    ItemPipeline pipeline = standardPipeline();
    pipeline.push_back(
        {"title", [title](ItemWork& work, const RunInputs&) { *title = work.item.title; }});
    session.setPipeline(std::move(pipeline));
    session.choosePackageFile(
        setup.packagePath.empty()
            ? defaultPackageFileName(setup.kind, std::chrono::system_clock::now())
            : setup.packagePath);

    SingleOfferResult result;
    result.packagePath = session.state().savePath();
    result.start = session.startRun();
    if (result.start != StartResult::Started) {
        return result;
    }
    while (!session.waitUntilIdle(std::chrono::seconds(1))) {
    }
    result.finishing = session.lastFinishing();
    result.title = *title;
    if (result.finishing && result.finishing->summary.successes == 1) {
        result.outcome = OfferOutcome::Harvested;
    } else if (result.finishing && !result.finishing->summary.failed.empty()) {
        result.reason = result.finishing->summary.failed.front().reason;
        result.outcome = outcomeOfFailure(result.reason);
    }
    return result;
}

}  // namespace quobix
