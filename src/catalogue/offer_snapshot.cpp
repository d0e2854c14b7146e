/*
 * Works out a variant's name and the price that applies to it; the comparison of two looks pairs
 * variants by that name.
 */
#include "catalogue/offer_snapshot.h"

namespace quobix {

std::string variantName(const SnapshotVariant& variant) {
    return variant.secondValue.empty() ? variant.firstValue
                                       : variant.firstValue + " / " + variant.secondValue;
}

std::string variantPrice(const SnapshotVariant& variant, const OfferSnapshot& snapshot) {
    return variant.price.empty() ? snapshot.referencePrice : variant.price;
}

}  // namespace quobix
