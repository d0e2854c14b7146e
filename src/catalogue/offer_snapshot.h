#pragma once
// One look at a 1688 offer as the catalogue keeps it: what the offer page said at that
// moment (title, category, price tiers, every variant with its price and stock, the main
// pictures), and, for a look taken by a harvest, the package the offer went into.

#include <cstdint>
#include <string>
#include <vector>

namespace quobix {

struct SnapshotTier {
    std::string minimum;  // the least quantity of the tier
    std::string price;
    friend bool operator==(const SnapshotTier&, const SnapshotTier&) = default;
};

struct SnapshotVariant {
    std::string firstValue;   // the first (or only) sale value, 颜色 say
    std::string secondValue;  // the second one (尺码), "" for one-value variants
    std::string price;        // "" when the page gives the variant no price of its own
    std::string stock;
    friend bool operator==(const SnapshotVariant&, const SnapshotVariant&) = default;
};

enum class SnapshotOrigin {
    Copy,   // a harvest packaged the offer
    Check,  // the source check looked at its page
};

struct OfferSnapshot {
    std::string offerId;
    SnapshotOrigin origin = SnapshotOrigin::Copy;
    std::int64_t takenAt = 0;  // seconds since 1970-01-01 UTC
    // The page no longer shows the offer (taken down, not found): nothing else is known.
    bool gone = false;
    std::string title;
    std::string categoryId;  // the 1688 category
    std::string stock;       // the offer's own stock figure
    // The price of the variants that carry none of their own.
    std::string referencePrice;
    std::vector<SnapshotTier> tiers;
    std::vector<SnapshotVariant> variants;
    std::vector<std::string> pictures;  // the main pictures' addresses, in page order
    // Copy only: the package file and its kind (5 Taobao Assistant, 4 商机助理).
    std::string package;
    int packageKind = 0;
};

// A variant's name for people and for matching two looks: its values joined by " / ".
std::string variantName(const SnapshotVariant& variant);

// The variant's price: its own, else the offer's reference price.
std::string variantPrice(const SnapshotVariant& variant, const OfferSnapshot& snapshot);

}  // namespace quobix
