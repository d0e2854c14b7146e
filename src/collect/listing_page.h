#pragma once
// One page of a listing crawl read into Item list rows. The marketplace has served listings in
// four layouts; each is an item pattern (sub-match 1 the link, 2 the title) and a price
// pattern (sub-match 1 the price), tried in order until an item pattern matches.

#include <array>
#include <string_view>
#include <vector>

#include "collect/item_list.h"

namespace quobix {

struct ListingLayout {
    std::string_view name;
    std::string_view itemPattern;
    std::string_view pricePattern;
};

// In order: "普通", "旺铺", "店铺街", "新天猫". The patterns hold CR, LF and TAB as the
// characters themselves; \s and \S are the patterns' own escapes.
extern const std::array<ListingLayout, 4> kListingLayouts;

// The part of a page the layouts read: everything before the first "分页器&quot" (the pager's
// script, whose links would read as items).
std::string_view listingPageBody(std::string_view pageText);

struct ListingPageReading {
    const ListingLayout* layout = nullptr;  // the layout that matched; null when none did
    std::vector<ItemRow> rows;
    // The layouts tried before (or instead of) `layout` whose item search the match limit cut
    // off: the page was too much for them, which is not the same as holding none of their
    // items.
    std::vector<const ListingLayout*> cutOff;
};

// The rows of a page: one per item match whose link holds an offer id (the text between
// "offer/" and ".html", case-sensitive); column 0 the title as found, markup included,
// column 1 the price of the price match with the same number when there is one, column 2
// the link, column 3 the offer id. A layout whose item search hits the match limit counts as
// not matching, and is named in `cutOff`.
ListingPageReading readListingPage(std::string_view pageText);

}  // namespace quobix
