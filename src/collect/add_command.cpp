#include "collect/add_command.h"

#include "collect/item_list.h"
#include "collect/listing_crawl.h"
#include "collect/listing_offers.h"
#include "collect/listing_resolution.h"
#include "collect/page_range.h"
#include "collect/pasted_address.h"
#include "collect/single_items.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "web/request_pacer.h"

namespace quobix {

void logRunCapExceeded(const ItemList& list, RunLog& log) {
    const std::size_t rows = list.rowCount();
    if (rows <= kMaxRunItems) {
        return;
    }
    log.log("  宝贝列表现有 " + std::to_string(rows) + " 个宝贝，超出 " +
            std::to_string(rows - kMaxRunItems) + " 个：每次生成数据包最多采集 " +
            std::to_string(kMaxRunItems) + " 个，请拆分为几次分别生成");
}

namespace {

AddCommandResult collect(const AddRequest& request, const AddCommandSetup& setup) {
    const web::ScopedPacer pacing(marketplacePacer(setup.pace, setup.hosts));
    AddCommandResult result;
    if (request.mode == CollectionMode::Single) {
        result.rowsAdded = addSingleItems(pastedAddresses(request.addresses, setup.hosts),
                                          setup.list, setup.log, setup.observer);
        return result;
    }
    const std::string address = pastedAddress(request.addresses, setup.hosts);
    // One offer's address pasted in listing or shop mode: the seller wants that offer, not a
    // refusal that names no way out.
    if (!offerIdOfAddress(address, setup.hosts).empty()) {
        setup.log.log(kLogOfferAddedAsSingleItem);
        result.rowsAdded = addSingleItems(address, setup.list, setup.log, setup.observer);
        return result;
    }
    result.listing = resolveListing(request.mode, address, setup.hosts, setup.log);
    if (!result.listing) {
        return result;
    }
    ListingState& state = *result.listing;
    if (needsPageRange(state.lastPage)) {
        const std::optional<PageRange> range =
            setup.choosePageRange ? setup.choosePageRange(state.lastPage) : std::nullopt;
        if (!range || pageRangeRefusal(range->first, range->last, state.lastPage)) {
            setup.log.log(kPageRangeCancelledLog);
            return result;
        }
        applyPageRange(state, range->first, range->last);
    }
    result.rowsAdded = crawlListing(state, setup.list, setup.log, setup.observer, setup.hosts);
    return result;
}

}  // namespace

AddCommandResult runAddCommand(const AddRequest& request, const AddCommandSetup& setup) {
    AddCommandResult result = collect(request, setup);
    if (result.rowsAdded > 0) {
        logRunCapExceeded(setup.list, setup.log);
    }
    return result;
}

}  // namespace quobix
