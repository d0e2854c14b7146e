#pragma once
// The reading of one offer page into its inspection (page_inspection.h), by the readers a run
// uses.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/page/page_inspection.h"

namespace quobix {

// The tiers of a priceRanges text ("min:price" items joined by "`"); none for the lone ":"
// of a page without any price.
std::vector<InspectedTier> priceTiersOf(std::string_view priceRanges);

// The Category table's name for a 1688 category id; "" when it has no row for it.
using CategoryTableLookup = std::function<std::string(std::string_view sourceCatId)>;

// The page read by the readers a run uses, as both package kinds read it; the Category name
// as a run takes it, with `tableNameOf` standing for the Category table (none: an empty
// table).
PageInspection inspectPage(std::string_view page, const CategoryTableLookup& tableNameOf = {});

// True when the readers found an offer on the page: a page without a title gives every run
// a failed item.
bool isOfferPage(const PageInspection& inspection);

}  // namespace quobix
