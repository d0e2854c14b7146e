#pragma once
// A look at an offer from its detail page, read by the same readers a harvest uses.

#include <string_view>

#include "catalogue/offer_snapshot.h"

namespace quobix {

// The page's values as a snapshot (time, origin and package left to the caller); `gone`
// when the readers find no offer on it.
OfferSnapshot snapshotOfPage(std::string_view offerId, std::string_view page);

}  // namespace quobix
