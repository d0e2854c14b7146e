/*
 * Turns the text of an offer page into a snapshot with one inspection of the page and a
 * field-by-field copy, leaving early when the page holds no offer.
 */
#include "session/page_snapshot.h"

#include "harvest/page/inspect_page.h"
#include "harvest/page/page_inspection.h"

namespace quobix {

OfferSnapshot snapshotOfPage(std::string_view offerId, std::string_view page) {
    const PageInspection inspection = inspectPage(page);
    OfferSnapshot snapshot;
    snapshot.offerId = std::string(offerId);
    if (!isOfferPage(inspection)) {
        // Title, stock, tiers and the rest stay at their defaults on this path, so only the offer
        // id and this flag carry meaning.
        snapshot.gone = true;
        return snapshot;
    }
    snapshot.title = inspection.decodedTitle;
    snapshot.categoryId = inspection.sourceCatId;
    snapshot.stock = inspection.stock;
    snapshot.referencePrice = inspection.referencePrice;
    for (const InspectedTier& tier : inspection.priceTiers) {
        snapshot.tiers.push_back({tier.minimum, tier.price});
    }
    for (const SkuVariant& variant : inspection.variants) {
        snapshot.variants.push_back(
            {variant.firstValue, variant.secondValue, variant.price, variant.stock});
    }
    snapshot.pictures = inspection.mainPictures;
    return snapshot;
}

}  // namespace quobix
