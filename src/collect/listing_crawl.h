#pragma once
// The Listing crawl: the pages of a resolved listing read one after the other (listing fast
// gets an address blocked), every offer found appended to the Item list page by page.

#include <string>

#include "collect/collect_observer.h"
#include "collect/listing_state.h"
#include "shell/hosts.h"

namespace quobix {

class ItemList;
class RunLog;

// The address of page `page`:
//   shop:             "http://" + host + "/page/offerlist.htm?&pageNum=" + page
//   listing, kind 1:  "http://" + host + "/search.htm?&search=y&scid=" + key +
//                     "&viewType=grid&orderType=_hotsell&pageNum=" + page
//   listing, kind 2:  the same with "catId=" for "scid="
//   listing, kind 3:  key + "&pageNum=" + page, or, when the key pages with a "beginPage="
//                     parameter, the key with that parameter's value made `page`
std::string listingPageAddress(const ListingState& state, int page);

// Reads pages pageCounter + 1 to lastPage, advancing pageCounter with each. A page is read by
// its layouts, else by the offer reader (listingPageRows), with offer addresses on the
// detail host of `hosts`. A page that fails or holds no offer adds no rows, and the crawl
// goes on; one that came but holds no offer is logged so. The Run log gets, per
// page, "正在读取宝贝列表 第：  n /last 页" and "读取成功，成功提取了：  N  个宝贝" (N the
// rows this crawl has added so far), and after the last page "宝贝下载完成" with the crawl's
// total. The observer hears of each
// page before it is read and may stop the crawl between pages. Returns the rows appended.
std::size_t crawlListing(ListingState& state, ItemList& list, RunLog& log,
                         const CollectObserver& observer = {}, const Hosts& hosts = Hosts());

}  // namespace quobix
