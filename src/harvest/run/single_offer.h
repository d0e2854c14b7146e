#pragma once
// One offer through the whole pipeline and the row check, alone: what a worker of a run does
// with one item, without the run around it (no workers, no list, no journal). The desktop
// program's 预览 stands on it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/item/item_work.h"
#include "harvest/item/row_check.h"
#include "harvest/run/item_pipeline.h"
#include "harvest/run/offer_outcome.h"

namespace quobix {

struct OfferHarvest {
    OfferOutcome outcome = OfferOutcome::NoPage;
    std::string reason;  // NoPage, StageFailed: in a few words for the seller
    ItemWork work;       // the page, its values and the item record as far as they came
    // What the row lacks (row_check.h) of an item that goes into the package incomplete.
    std::vector<RowValue> missing;
};

// Fetches the offer's detail page from the hosts of `inputs` and passes the item through
// `pipeline`, each stage guarded as a run guards it, then through the row check as the
// options of `inputs` set it. `stopped`, when given, is asked before every stage.
OfferHarvest harvestOffer(std::string_view offerId, const RunInputs& inputs,
                          const ItemPipeline& pipeline = standardPipeline(),
                          const std::function<bool()>& stopped = {});

}  // namespace quobix
