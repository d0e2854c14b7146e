/*
 * Reads a listing page by page and appends the offers it finds to the item list. The position
 * lives in the caller's ListingState: crawlListing advances its page counter, has
 * listingPageAddress build the address from the mode and kind, fetches the text and hands the
 * parsed rows on. A later call with the same state therefore goes on after the last page begun.
 */
#include "collect/listing_crawl.h"

#include "collect/collect_address.h"
#include "collect/item_list.h"
#include "collect/page_offers.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "web/page_request.h"
#include "web/transfer_abort.h"

namespace quobix {
namespace {

std::string searchAddress(const ListingState& state, std::string_view parameter, int page) {
    return "http://" + state.host + "/search.htm?&search=y&" + std::string(parameter) + "=" +
           state.key + "&viewType=grid&orderType=_hotsell&pageNum=" + std::to_string(page);
}

// A listing address that pages with "beginPage=N" (a parameter of its own, after "?" or
// "&"): the same address with N replaced; "" when it has no such parameter.
std::string withBeginPage(std::string_view address, int page) {
    constexpr std::string_view kParameter = "beginPage=";
    // A match inside a longer name, as in "?xbeginPage=2", is passed over and the search goes on
    // behind it.
    for (std::size_t pos = address.find(kParameter); pos != std::string_view::npos;
         pos = address.find(kParameter, pos + 1)) {
        if (pos == 0 || (address[pos - 1] != '?' && address[pos - 1] != '&')) {
            continue;
        }
        const std::size_t value = pos + kParameter.size();
        // Just the digits are replaced: for page 12, "?beginPage=3&a=1" becomes
        // "?beginPage=12&a=1". An empty value simply receives the number.
        const std::size_t end = address.find_first_not_of("0123456789", value);
        return std::string(address.substr(0, value)) + std::to_string(page) +
               std::string(end == std::string_view::npos ? std::string_view()
                                                         : address.substr(end));
    }
    return {};
}

}  // namespace

std::string listingPageAddress(const ListingState& state, int page) {
    // Shop mode is settled first and uses the host alone; kind and key play no part in it.
    if (state.mode == CollectionMode::Shop) {
        return "http://" + state.host + "/page/offerlist.htm?&pageNum=" + std::to_string(page);
    }
    switch (state.kind) {
        case ListingKind::ShopSearchByScid:
            return searchAddress(state, "scid", page);
        case ListingKind::ShopSearchByCatId:
            return searchAddress(state, "catId", page);
        case ListingKind::ListingAddress:
            if (std::string paged = withBeginPage(state.key, page); !paged.empty()) {
                return paged;
            }
            return state.key + "&pageNum=" + std::to_string(page);
        case ListingKind::None:
            break;
    }
    return {};
}

std::size_t crawlListing(ListingState& state, ItemList& list, RunLog& log,
                         const CollectObserver& observer, const Hosts& hosts) {
    // The check stays in place for the whole crawl and refers to the observer, which outlives it
    // as the caller's argument.
    const web::ScopedAbortCheck abort([&observer] { return observer.stopped(); });
    std::size_t appended = 0;
    while (state.pageCounter < state.lastPage && !observer.stopped()) {
        // Advanced before the fetch, so a page that fails or is interrupted is not read again by a
        // later call. With the counter at 3 and a last page of 5, pages 4 and 5 are read.
        const int page = ++state.pageCounter;
        observer.report(static_cast<std::size_t>(page), static_cast<std::size_t>(state.lastPage));
        const std::string address = listingPageAddress(state, page);
        const std::string text =
            isCollectableAddress(address) ? web::fetchPageText(address) : std::string();
        // A stop may have come during the fetch, so the text is dropped without a log line or
        // rows.
        if (observer.stopped()) {
            break;
        }
        const std::string thread = "1";
        log.log("  线程：" + thread + "  正在读取宝贝列表 第：  " + std::to_string(page) + " /" +
                std::to_string(state.lastPage) + " 页\r\n");
        // The call is given the total before this page, and its result is added to that.
        appended +=
            appendPageRows(listingPageRows(text, hosts, &log), !text.empty(), list, log, appended);
        // Tested inside the loop, so the closing line appears only when the last page was handled,
        // not after a stop.
        if (state.pageCounter == state.lastPage) {
            log.log("  宝贝下载完成 【共提取了：  " + std::to_string(appended) + "  个宝贝】\r\n");
        }
    }
    return appended;
}

}  // namespace quobix
