/*
 * Decides whether a listing or shop address can be crawled, and up to which page. The address is
 * checked first, then one probe page is fetched and read by its markup markers, and figures in the
 * page's data stand in for a page count or total that the markers do not give. The outcome is
 * either a starting state for the crawl or no state at all.
 */
#include "collect/listing_resolution.h"

#include <cmath>

#include "collect/collect_address.h"
#include "collect/page_range.h"
#include "shell/hosts.h"
#include "shell/run_log.h"
#include "text/pattern.h"
#include "text/script_members.h"
#include "text/strings.h"
#include "text/text_between.h"
#include "web/page_request.h"

namespace quobix {
namespace {

std::string between(std::string_view text, std::string_view left, std::string_view right) {
    return textBetween(text, left, right, 0, true);
}

bool contains(std::string_view text, std::string_view marker) {
    return text.find(marker) != std::string_view::npos;
}

// The item total: the "offer-count" figure, else the page's own fallback text.
std::string itemTotal(std::string_view page, std::string_view fallbackLeft,
                      std::string_view fallbackRight) {
    std::string total = trim(between(page, "offer-count\">", "</em>条"));
    return total.empty() ? trim(between(page, fallbackLeft, fallbackRight)) : total;
}

constexpr std::string_view kSearchTotalLeft = "共搜索到<em>";
constexpr std::string_view kSearchTotalRight = "</span></em>个符合条件的产品";
constexpr std::string_view kShopTotalLeft = "erinfo_wplist\">";
constexpr std::string_view kShopTotalRight = "条</a>";

// A setting that does not parse as an address gives an empty string. The port is part of the
// result, so it counts in a comparison.
std::string hostSetting(const Hosts& hosts, HostKey key) {
    const auto address = web::Address::ofHostSetting(hosts.value(key), "http");
    return address ? toLowerAscii(address->hostAndPort()) : std::string();
}

}  // namespace

// Each hit replaces kind and key together, so a later marker that yields no key also wipes the key
// of an earlier one. The caller takes an empty key as an unusable address.
ListingClassification classifyListingAddress(std::string_view address) {
    ListingClassification found;
    if (contains(address, "scid=")) {
        found = {ListingKind::ShopSearchByScid, trim(between(address, "&scid=", "&"))};
    }
    if (contains(address, "catId=")) {
        found = {ListingKind::ShopSearchByCatId, trim(between(address, "&catId=", "&"))};
    }
    if (contains(address, "category-")) {
        // The key ends at the first dot: "category-123.htm" gives "123".
        found = {ListingKind::ShopSearchByCatId, trim(between(address, "category-", "."))};
    }
    if (contains(address, "offerlist_") || contains(address, "keywords=")) {
        const std::string cleaned = replaceAll(trim(address), "#search-bar", "");
        // The whole page parameter goes: cutting "&pageNum=1" alone would leave the "2" of
        // "&pageNum=12" glued to the parameter before it.
        found = {ListingKind::ListingAddress,
                 perlReplace(cleaned, "&pageNum=[0-9]*", "", PerlOptions{.caseSensitive = true})};
    }
    // The test is on the key, not the kind: an address whose earlier marker hit gave no key is
    // also taken here as a whole listing address.
    if (found.key.empty() && contains(address, "beginPage=")) {
        found = {ListingKind::ListingAddress, replaceAll(trim(address), "#search-bar", "")};
    }
    return found;
}

std::string shopHostOf(std::string_view address) {
    std::string host = trim(between(address, "http://", "/"));
    return host.empty() ? trim(between(address, "https://", "/")) : host;
}

bool isRefusedShopHost(std::string_view host, const Hosts& hosts) {
    // This must come before the comparisons: an unparsable setting reads as empty too, and only a
    // non-empty host may be compared with it.
    if (host.empty()) {
        return true;
    }
    const std::string lowered = toLowerAscii(host);
    for (const HostKey key : {HostKey::Detail, HostKey::Offer, HostKey::Tmall}) {
        if (lowered == hostSetting(hosts, key)) {
            return true;
        }
    }
    return false;
}

ProbeReading readListingProbe(std::string_view page) {
    ProbeReading reading;
    reading.total = itemTotal(page, kSearchTotalLeft, kSearchTotalRight);
    reading.pageCountText = between(page, "<em class=page-count>", "</em>页");
    if (reading.pageCountText.empty()) {
        reading.pageCountText = between(page, "<em class=\"page-count\">", "</em>页");
    }
    // Emptiness needs both signs, and the second is read from the page's own total text, not from
    // reading.total, which may have come from the "offer-count" figure. A page that merely lacks a
    // page count is therefore not called empty.
    reading.empty = readNumber(reading.pageCountText) == 0 &&
                    trim(between(page, kSearchTotalLeft, kSearchTotalRight)) == "0";
    return reading;
}

ProbeReading readShopProbe(std::string_view page) {
    ProbeReading reading;
    reading.total = itemTotal(page, kShopTotalLeft, kShopTotalRight);
    reading.pageCountText = between(page, "<em class=page-count>", "</em>页");
    // The markers are tried in turn, and a later one is read only while the text is still empty; a
    // count found as "0" stops the search.
    if (reading.pageCountText.empty()) {
        reading.pageCountText = between(page, "<b class=ui-page-s-len>", "</b>");
    }
    if (reading.pageCountText.empty()) {
        reading.pageCountText = between(page, "<em class=\"page-count\">", "</em>页");
    }
    reading.empty = readNumber(reading.pageCountText) == 0 &&
                    trim(between(page, kShopTotalLeft, kShopTotalRight)) == "0";
    return reading;
}

// The count is worked out only when the page names none directly. With a total of 125 and a page
// size of 60, 125 / 60 is about 2.08 and rounds up to 3 pages; a size of 20 gives 6.25, so 7.
int dataPageCount(std::string_view page, std::string_view address) {
    if (const int pages = pageNumberOf(firstMemberNumber(page, "pageCount")); pages > 0) {
        return pages;
    }
    const double total = readNumber(firstMemberNumber(page, "totalCount"));
    if (total <= 0) {
        return 0;
    }
    int size = pageNumberOf(firstMemberNumber(page, "pageSize"));
    if (size <= 0) {
        size = pageNumberOf(firstMemberNumber(address, "pageSize"));
    }
    if (size <= 0) {
        size = kDefaultSearchPageSize;
    }
    // The total is a double, so the division keeps its fraction for ceil to round up. The result
    // goes through pageNumberOf as text, like the counts read from the page.
    return pageNumberOf(std::to_string(std::ceil(total / size)));
}

std::string shopProbeAddress(std::string_view host) {
    return "http://" + std::string(host) + "/page/offerlist.htm";
}

std::optional<ListingState> resolveListing(CollectionMode mode, std::string_view address,
                                           const Hosts& hosts, RunLog& log) {
    ListingState state;
    state.mode = mode;
    ProbeReading reading;
    std::string page;
    // Holds the address that is really fetched: the typed one for a listing, the shop's listing
    // page in shop mode. dataPageCount later looks for a page size in it.
    std::string probe(address);
    if (mode == CollectionMode::Listing) {
        const ListingClassification classification = classifyListingAddress(address);
        if (classification.key.empty()) {
            log.log(lineNamingAddress(kLogListingAddressBad, address));
            return std::nullopt;
        }
        state.kind = classification.kind;
        state.key = classification.key;
        // An address that may not be collected is never fetched; it leaves the page empty and so
        // shares the failure line of a fetch that brought nothing.
        page = isCollectableAddress(address) ? web::fetchPageText(address) : std::string();
        if (page.empty()) {
            log.log(lineNamingAddress(kLogListingProbeFailed, address));
            return std::nullopt;
        }
        state.host = shopHostOf(address);
        reading = readListingProbe(page);
    } else if (mode == CollectionMode::Shop) {
        state.host = shopHostOf(address);
        probe = shopProbeAddress(state.host);
        // Both checks precede the fetch, so a refused host causes no request. In shop mode kind
        // and key keep their defaults, and the host alone names the shop.
        if (isRefusedShopHost(state.host, hosts) || !isCollectableAddress(probe)) {
            log.log(lineNamingAddress(kLogShopAddressBad, address));
            return std::nullopt;
        }
        page = web::fetchPageText(probe);
        if (page.empty()) {
            log.log(lineNamingAddress(kLogShopAddressBad, address));
            return std::nullopt;
        }
        reading = readShopProbe(page);
    } else {
        return std::nullopt;
    }
    if (readNumber(reading.pageCountText) == 0) {
        if (const int pages = dataPageCount(page, probe); pages > 0) {
            reading.pageCountText = std::to_string(pages);
            // A positive count from the data outweighs a total text of "0", so the page is no
            // longer treated as empty.
            reading.empty = false;
        }
    }
    if (reading.total.empty()) {
        reading.total = firstMemberNumber(page, "totalCount");
    }

    log.log("  共搜索到：" + reading.total + " 个商品\r\n");
    // Tested only after the data had its chance to supply a page count. The total has been logged
    // by then, so an empty listing leaves two lines.
    if (reading.empty) {
        log.log(kLogNoItems);
        return std::nullopt;
    }
    std::string pages = reading.pageCountText;
    // A page that is not marked empty but gives no count is crawled as a single page.
    if (readNumber(pages) == 0) {
        pages = "1";
    }
    log.log("  宝贝页码从第 1 页到第  " + pages + "  页下载，总页码数是 " + pages + " 页！\r\n");
    state.lastPage = pageNumberOf(pages);
    state.pageCounter = 0;
    return state;
}

}  // namespace quobix
