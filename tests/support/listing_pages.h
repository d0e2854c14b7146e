#pragma once
// Shop and listing pages that tests serve from the fake marketplace, in the plainest of the
// listing layouts, and the routes a crawl of them asks for.

#include <string>
#include <vector>

#include "support/fake_marketplace.h"

namespace quobix::test {

struct ListedOffer {
    std::string id;
    std::string title;
    std::string price;
};

// A listing page (GBK) with these offers, the item total in its "offer-count" figure and the
// page count in its pager, ending with the pager's script.
std::string listingPage(const std::vector<ListedOffer>& offers, int pageCount, int itemTotal);

// `count` offers numbered from `firstId`, titled "宝贝<id>", priced "<n>.00".
std::vector<ListedOffer> listedOffers(int firstId, int count);

// Serves a shop whose listing has these pages: the probe "/page/offerlist.htm" answers
// with page 1, and "/page/offerlist.htm?&pageNum=N" with page N.
void serveShopPages(FakeMarketplace& market, const std::vector<std::vector<ListedOffer>>& pages);

// A search results page of the older kind: it declares charset=GBK but is written in GB18030
// (titles may hold characters GBK lacks), marks its entries with offerid attributes, links
// its titles through redirect addresses, and gives its page count only in script data
// ('pageCount':'N').
std::string olderSearchPage(const std::vector<ListedOffer>& offers, int pageCount);

}  // namespace quobix::test
