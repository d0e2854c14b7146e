#include "harvest/run/single_offer.h"

#include <optional>
#include <utility>

#include "harvest/page/detail_page.h"

namespace quobix {

OfferHarvest harvestOffer(std::string_view offerId, const RunInputs& inputs,
                          const ItemPipeline& pipeline, const std::function<bool()>& stopped) {
    OfferHarvest result;
    ItemWork& work = result.work;
    work.position = ItemPosition{1, 1, 1};
    work.item.offerId = std::string(offerId);
    if (inputs.options != nullptr) {
        work.options = inputs.options->snapshot();
    }

    web::FetchedPage fetched = requestDetailPage(offerId, inputs.hosts);
    if (fetched.failure) {
        result.reason = detailPageFailedReason(fetched.failure->message);
        return result;
    }
    if (fetched.text.empty()) {
        if (fetched.status >= 400) {
            result.reason = detailPageStatusReason(fetched.status);
        }
        return result;
    }
    work.page = std::move(fetched.text);
    if (isSecurityCheck(work.page, inputs.hosts)) {
        result.outcome = OfferOutcome::SecurityCheck;
        result.reason = kFailedSecurityCheck;
        return result;
    }
    for (const PipelineStage& stage : pipeline) {
        if (stopped && stopped()) {
            result.outcome = OfferOutcome::Stopped;
            return result;
        }
        if (std::optional<std::string> broken = runStage(stage, work, inputs)) {
            result.outcome = OfferOutcome::StageFailed;
            result.reason = std::move(*broken);
            return result;
        }
    }
    if (stopped && stopped()) {
        result.outcome = OfferOutcome::Stopped;
        return result;
    }
    if (work.item.title.empty()) {
        result.outcome = OfferOutcome::NoTitle;
        result.reason = kFailedNoTitle;
        return result;
    }
    RowCheck check = checkRow(work.item, inputs.kind, work.options.incompleteToPackage);
    if (check.failure) {
        result.outcome = OfferOutcome::StageFailed;
        result.reason = std::move(*check.failure);
        return result;
    }
    result.outcome = OfferOutcome::Harvested;
    result.missing = std::move(check.missing);
    return result;
}

}  // namespace quobix
