#pragma once
// 预览 as the front end shows it: one offer's final values as the next run would package
// them (title, price, variants with their prices, category, properties, the description and
// the pictures), and the ticket by which the front end gives a preview up. The preview itself
// is offer_previewer.h's.

#include <atomic>
#include <string>
#include <vector>

#include "harvest/page/detail_page_reader.h"
#include "harvest/page/page_inspection.h"
#include "harvest/run/offer_outcome.h"
#include "shell/package_kind.h"

namespace quobix {

struct PreviewPicture {
    bool main = true;   // a main picture; else a variant's (colour) picture
    int position = 0;   // a main picture's place in the package, from 0
    std::string value;  // the variant value it shows; "" for a main picture
    std::string bytes;  // the picture as the package's folder would hold it; "" when it failed
};

struct PreviewProperty {
    std::string name;
    std::string value;  // the values of one name joined by ","
};

struct OfferPreview {
    OfferOutcome outcome = OfferOutcome::NoPage;
    std::string reason;  // why there is no preview, in a few words for the seller
    PackageKind kind = PackageKind::Taobao;
    std::string offerId;
    std::string title;  // after title cleaning, as the package row gets it
    // Taobao Assistant kind: the item's price after the wizard's Price adjustment.
    std::string price;
    // 商机助理 kind: the quantity-price tiers.
    std::vector<InspectedTier> priceTiers;
    std::string sourceCatId;  // the 1688 category
    std::string cid;          // the Taobao category it was mapped to (Taobao Assistant kind)
    std::vector<PreviewProperty> properties;
    // The description and the mobile description as the package row gets them, finished.
    std::string description;
    std::string mobileDescription;
    // What the row lacks ("主图、类目") when it goes into the package incomplete; "" for a
    // complete row.
    std::string missing;
    // Each variant's values with the price and stock its row gets.
    std::vector<SkuVariant> variants;
    // The main pictures by their place in the package (the swap of pictures 1 and 3 done),
    // then the variants' pictures in picture-list order.
    std::vector<PreviewPicture> pictures;
};

// A preview on a thread of its own that the front end can give up at any time.
class PreviewTicket {
public:
    // The preview's result is not wanted any more: its transfers and stages end at their next
    // check, and its callback is not called. Returns at once.
    void abandon() { m_abandoned = true; }
    bool abandoned() const { return m_abandoned; }

private:
    std::atomic<bool> m_abandoned{false};
};

}  // namespace quobix
