#pragma once
// One offer through the whole pipeline, alone: what a run does with one item, without the
// run around it (no workers, no list). The command line's offer command and the desktop
// program's preview use it.

#include <functional>
#include <string>
#include <string_view>

#include "harvest/item/item_work.h"
#include "harvest/run/item_pipeline.h"

namespace quobix {

enum class OfferOutcome {
    Harvested,      // every stage ran and the item has a title
    NoPage,         // not an offer id, or the marketplace gave no page
    SecurityCheck,  // the marketplace answered with its security check
    StageFailed,    // a stage threw: `reason` says which and why
    NoTitle,        // the page gave no title (offer removed, or not an offer page)
    Stopped,        // `stopped` said so between two stages
};

struct OfferHarvest {
    OfferOutcome outcome = OfferOutcome::NoPage;
    std::string reason;  // NoPage, StageFailed: in a few words for the seller
    ItemWork work;       // the page, its values and the item record as far as they came
};

// Fetches the offer's detail page from the hosts of `inputs` and passes the item through
// `pipeline`, each stage guarded as a run guards it. `stopped`, when given, is asked before
// every stage.
OfferHarvest harvestOffer(std::string_view offerId, const RunInputs& inputs,
                          const ItemPipeline& pipeline = standardPipeline(),
                          const std::function<bool()>& stopped = {});

}  // namespace quobix
