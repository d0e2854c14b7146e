#pragma once
// The Add command's collection, the same for every front end: the lines of single-item mode
// resolved into rows, or one listing or shop address resolved, its page range settled and
// its pages crawled. It blocks while it downloads; a front end with a window runs it off its
// user-interface thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

#include "collect/address_entry.h"
#include "collect/collect_observer.h"
#include "collect/listing_state.h"
#include "collect/page_range.h"

namespace quobix {

class Hosts;
class ItemList;
class RunLog;

// The Run log line of an offer's address added in listing or shop mode.
inline constexpr const char* kLogOfferAddedAsSingleItem =
    "  这是单个宝贝的地址，已按单个宝贝添加到列表（采集整个分类或店铺请粘贴分类或店铺的地址）";

struct AddCommandSetup {
    ItemList& list;
    RunLog& log;
    const Hosts& hosts;
    CollectObserver observer{};
    // Asked, on the collecting thread, for the pages to read when a listing has more than
    // kPagesWithoutRange pages (its page count given); it returns a range that
    // pageRangeRefusal accepts, or std::nullopt to crawl nothing.
    std::function<std::optional<PageRange>(int lastPage)> choosePageRange{};
    // The least time between two page requests to the marketplace's page hosts, across every
    // thread the command uses; zero paces nothing.
    std::chrono::milliseconds pace{0};
};

struct AddCommandResult {
    std::size_t rowsAdded = 0;
    // The Listing state after a listing or shop address resolved (pages read so far).
    std::optional<ListingState> listing;
};

// Collects what `request` names into the list. When rows were added and the list now holds
// more than a run takes, the Run log says so (logRunCapExceeded).
AddCommandResult runAddCommand(const AddRequest& request, const AddCommandSetup& setup);

// The Run log line of a list longer than a run takes: how long it is, that a run takes at
// most kMaxRunItems rows, and by how many it is over. Logs nothing for a list within it.
void logRunCapExceeded(const ItemList& list, RunLog& log);

}  // namespace quobix
