#pragma once
// The Listing state: what the resolution of a shop or listing address found, and how far
// its crawl has read.

#include <string>

#include "collect/collection_mode.h"

namespace quobix {

enum class ListingKind {
    None = 0,
    ShopSearchByScid = 1,   // the shop's search by the scid value
    ShopSearchByCatId = 2,  // the shop's search by the catId value (also "category-" addresses)
    ListingAddress = 3,     // the listing address itself, a page number appended
};

struct ListingState {
    CollectionMode mode = CollectionMode::None;  // Listing or Shop
    ListingKind kind = ListingKind::None;
    std::string key;      // the scid or catId value; for kind 3 the cleaned listing address
    std::string host;     // the pasted address's host, between the scheme and the first "/"
    int lastPage = 0;     // the last page to read
    int pageCounter = 0;  // the page read last; 0 before the first

    friend bool operator==(const ListingState&, const ListingState&) = default;
};

}  // namespace quobix
