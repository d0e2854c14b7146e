#pragma once
// What the catalogue's looks at one offer say over time: its prices for a chart, and the
// newest look that changed something.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/source_change.h"  // IWYU pragma: export (SourceChange)
#include "session/offer_catalogue.h"

namespace quobix {

struct OfferSnapshot;

struct PricePoint {
    std::int64_t at = 0;  // seconds since 1970-01-01 UTC
    double price = 0;
};

struct PriceLine {
    std::string name;  // "最低价", or the variant's name
    std::vector<PricePoint> points;
};

// The lowest price of each look (over its tiers and variants), then each variant's price
// over the looks that had it. Looks that found the offer gone, and prices that are no
// numbers, leave no point.
std::vector<PriceLine> priceHistory(const std::vector<OfferSnapshot>& history);
// The price history of one offer of the catalogue, as the 货源检查 tab charts it.
std::vector<PriceLine> priceHistory(Catalogue& catalogue, std::string_view offerId);

struct LastChange {
    std::int64_t at = 0;
    std::vector<SourceChange> changes;  // in the report's order
};

// The newest look that differed from the one before it; std::nullopt when none did.
std::optional<LastChange> lastChange(const std::vector<OfferSnapshot>& history);

// An offer of the catalogue as the 货源检查 tab lists it.
struct CatalogueRow {
    CatalogueEntry entry;
    std::optional<LastChange> lastChange;
};
std::vector<CatalogueRow> catalogueRows(Catalogue& catalogue);

// How a list shows an offer's last change.
enum class ChangeMark {
    None,
    Rise,     // a price went up
    Lost,     // the offer or a variant sold out, or the offer is gone
    Changed,  // anything else
};
ChangeMark changeMark(const std::vector<SourceChange>& changes);
// The change for people, in a few words ("价格 ≥1 10.40→11.70 +12.5%").
std::string changeText(const SourceChange& change);

}  // namespace quobix
