#pragma once
// The resolution of a listing or shop address: the address checked and classified, the
// first listing page (the probe) read for the item total and the page count, and the
// Listing state the crawl then starts from. Every failure ends with one Run log line.

#include <optional>
#include <string>
#include <string_view>

#include "collect/collection_mode.h"
#include "collect/listing_state.h"

namespace quobix {

class Hosts;
class RunLog;

inline constexpr const char* kLogListingAddressBad = "  分类地址输入不正确，未识别到宝贝！\r\n";
inline constexpr const char* kLogListingProbeFailed = "  店铺地址输入不正确，未识别到宝贝！1\r\n";
inline constexpr const char* kLogShopAddressBad = "  店铺地址输入不正确，未识别到宝贝！\r\n";
inline constexpr const char* kLogNoItems = "  该分类未识别到宝贝！\r\n";

struct ListingClassification {
    ListingKind kind = ListingKind::None;
    std::string key;

    friend bool operator==(const ListingClassification&, const ListingClassification&) = default;
};

// The kind and key of a listing address. The four marker searches ("scid=", "catId=",
// "category-", then "offerlist_" or "keywords=") are made in turn, case-sensitive, and a
// later hit overrides an earlier one; an address none of them names that pages with
// "beginPage=" (today's search and category pages) is kind 3 too. For kind 3 the key is the
// trimmed address without "#search-bar" and without its page parameter ("&pageNum=" and its
// digits), so that the crawl can append its own; a "beginPage=" parameter stays, and the
// crawl sets its value.
ListingClassification classifyListingAddress(std::string_view address);

// The host of a pasted address: trimmed text between "http://" and "/", else between
// "https://" and "/" (a port stays with it).
std::string shopHostOf(std::string_view address);

// A shop host that is an item page's instead: empty, or the offer-detail host ("detail",
// also "offer") or the Tmall item-detail host ("tmall") of the settings, letter case aside.
bool isRefusedShopHost(std::string_view host, const Hosts& hosts);

// What the probe page says.
struct ProbeReading {
    std::string total;          // the item total for the log line
    std::string pageCountText;  // the page count as found, possibly empty
    bool empty = false;         // the page says so: no page count and a total of exactly "0"
};
ProbeReading readListingProbe(std::string_view page);
ProbeReading readShopProbe(std::string_view page);

// The search's page size where neither the page nor its address names one.
inline constexpr int kDefaultSearchPageSize = 60;

// The page count that a page's own script data gives, for pages without the page-count
// markers: its "pageCount" member, else its "totalCount" over its page size (the "pageSize"
// member, else the address's pageSize parameter, else kDefaultSearchPageSize), rounded up.
// 0 when the data gives none.
int dataPageCount(std::string_view page, std::string_view address);

// The address that probes a shop: its listing page.
std::string shopProbeAddress(std::string_view host);

// Listing resolution in mode "列表" or "店铺" of the address as typed. Logs every line up to
// the page range ("宝贝页码从第 1 页到第 …"), and returns the state to crawl from (page
// counter 0, last page the page count), or std::nullopt after the failure line. The caller
// asks for a page range when needsPageRange(lastPage), then crawls.
std::optional<ListingState> resolveListing(CollectionMode mode, std::string_view address,
                                           const Hosts& hosts, RunLog& log);

}  // namespace quobix
