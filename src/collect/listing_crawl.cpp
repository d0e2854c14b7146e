#include "collect/listing_crawl.h"

#include "collect/collect_address.h"
#include "collect/item_list.h"
#include "collect/listing_page.h"
#include "shell/run_log.h"
#include "web/page_request.h"
#include "web/transfer_abort.h"

namespace quobix {
namespace {

std::string searchAddress(const ListingState& state, std::string_view parameter, int page) {
    return "http://" + state.host + "/search.htm?&search=y&" + std::string(parameter) + "=" +
           state.key + "&viewType=grid&orderType=_hotsell&pageNum=" + std::to_string(page);
}

}  // namespace

std::string listingPageAddress(const ListingState& state, int page) {
    if (state.mode == CollectionMode::Shop) {
        return "http://" + state.host + "/page/offerlist.htm?&pageNum=" + std::to_string(page);
    }
    switch (state.kind) {
        case ListingKind::ShopSearchByScid:
            return searchAddress(state, "scid", page);
        case ListingKind::ShopSearchByCatId:
            return searchAddress(state, "catId", page);
        case ListingKind::ListingAddress:
            return state.key + "&pageNum=" + std::to_string(page);
        case ListingKind::None:
            break;
    }
    return {};
}

std::size_t crawlListing(ListingState& state, ItemList& list, RunLog& log,
                         const CollectObserver& observer) {
    const web::ScopedAbortCheck abort([&observer] { return observer.stopped(); });
    std::size_t appended = 0;
    while (state.pageCounter < state.lastPage && !observer.stopped()) {
        const int page = ++state.pageCounter;
        observer.report(static_cast<std::size_t>(page), static_cast<std::size_t>(state.lastPage));
        const std::string address = listingPageAddress(state, page);
        const std::string text =
            isCollectableAddress(address) ? web::fetchPageText(address) : std::string();
        if (observer.stopped()) {
            break;
        }
        const std::string thread = "1";
        log.log("  线程：" + thread + "  正在读取宝贝列表 第：  " + std::to_string(page) + " /" +
                std::to_string(state.lastPage) + " 页\r\n");
        ListingPageReading reading = readListingPage(text);
        const std::size_t found = reading.rows.size();
        if (found > 0 && list.append(std::move(reading.rows))) {
            appended += found;
        }
        log.log("  线程：" + thread + "  读取成功，成功提取了：  " + list.countText() +
                "  个宝贝\r\n");
        if (state.pageCounter == state.lastPage) {
            log.log("  宝贝下载完成 【共提取了：  " + list.countText() + "  个宝贝】\r\n");
        }
    }
    return appended;
}

}  // namespace quobix
