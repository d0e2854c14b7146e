#pragma once
// The offers of a listing page of any layout: search results, a shop's pages, a category,
// as served or as a browser shows them after their scripts ran. The page's own layouts
// (listing_page.h) come first; this reader takes what today's pages carry instead:
//
//   - links to the offer-detail host, "…//detail.1688.com/offer/<id>.html", also
//     protocol-relative, with a query, or with escaped slashes inside script data;
//   - members "offerId":<id> or "offerId":"<id>" in script data, also in JSON that is itself
//     a string, and attributes offerid="<id>" (any case) on list entries;
//   - arrays "offerIds":[<id>,<id>,…].
//
// An id is 6 to 20 digits. Numbers in any other place (prices, member, tracking and picture
// ids, redirect addresses) are never offers.

#include <string>
#include <string_view>
#include <vector>

#include "collect/item_list.h"

namespace quobix {

class Hosts;

// The shortest and the longest offer id.
inline constexpr std::size_t kMinOfferIdDigits = 6;
inline constexpr std::size_t kMaxOfferIdDigits = 20;

// One row per distinct offer, in the order the offers first appear: column 0 the title
// that the offer's data record or list entry holds (markup removed, references decoded),
// column 1 the price that the same record or entry holds, column 2 the offer's address on
// the offer-detail host of the settings, column 3 the id. Every pass over the page is
// linear in its size.
std::vector<ItemRow> readListingOffers(std::string_view page, const Hosts& hosts);

// The offer id when `address` is an offer page's ("…//<detail host>/offer/<id>.html", the
// settings' detail host or the marketplace's own); "" otherwise.
std::string offerIdOfAddress(std::string_view address, const Hosts& hosts);

}  // namespace quobix
