#pragma once
// Finding what changed at the source between two looks at one offer: a price, a variant or
// the offer sold out, variants added or gone, the title, the offer itself gone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/offer_snapshot.h"
#include "catalogue/source_change.h"

namespace quobix {

// A price text as a number; std::nullopt unless the whole text is one.
std::optional<double> priceNumber(std::string_view text);

// A price change's percent for people: "+12.5%", "-3.0%"; "" without one.
std::string percentText(const std::optional<double>& percent);

// The changes from `before` to `after`, in the offer's order: gone, title, tiers, variants.
// `before` is the last look that found the offer unless `after` finds it gone.
std::vector<SourceChange> compareSnapshots(const OfferSnapshot& before, const OfferSnapshot& after);

// The look a new one is compared with: the newest, unless that found the offer gone and the
// new one finds it again: then the newest that saw it. Null when there is none.
const OfferSnapshot* baselineOf(const OfferSnapshot* newest, const OfferSnapshot* newestSeen,
                                const OfferSnapshot& now);

// The report's order: the biggest price rises first, down to the biggest falls, then the
// other changes by kind; offers keep their order within each.
void sortForReport(std::vector<SourceChange>& changes);

}  // namespace quobix
