#pragma once
// The item's variants (SKUs) and its price: the Taobao Assistant kind's SKU list and single
// price, the 商机助理 kind's SKU array and SKU pictures. The page reads live in
// detail_page_reader.h; this shapes what they return.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/item/item_work.h"
#include "harvest/page/detail_page_reader.h"
#include "shell/wizard_options.h"

namespace quobix {

struct SkuListAndPrice {
    // One entry per variant, the last variant of the page first: price ":" stock ":" (the
    // empty outer id) ":" then each value followed by ";", a two-value key's second value
    // first ("12.5:100::XL;红色;").
    std::string skuList;
    // The last variant's price when the variants carry prices, else the reference price.
    std::string price;
    // Why the item can have no row: a price of it that the rule took to no price
    // (adjustedPriceRefusal); std::nullopt when every price can go in.
    std::optional<std::string> priceRefusal;
};

// The page's variants in page order, each with the price the item's row gives it: its own
// price through the wizard's Price adjustment, or the adjusted reference price when the
// variants were read without prices.
std::vector<SkuVariant> pricedVariants(const DetailPageValues& values, const WizardOptions& wizard);

// Every price taken from the page passes through the wizard's Price adjustment; variants
// read without prices, and an item without variants, take the reference price. Each price
// the row gets is checked (adjustedPriceRefusal).
SkuListAndPrice buildSkuList(const DetailPageValues& values, const WizardOptions& wizard);

// The 商机助理 SKU array: the variant map rewritten as a JSON array of objects whose
// "specAttributes" name each value by its 1688 feature id, looked up in the feature list
// (productFeatureList), with canBookCount written as amountOnSale. A value the feature list does
// not give an id takes the id of the page's sale dimension that lists it (a key's first value the
// first dimension's, its second value the second's), else an empty id. "[]" when the page has no
// variant map.
std::string buildSkuArray(std::string_view skuMap, std::string_view featureList,
                          std::span<const SaleDimension> dimensions = {});

// The 商机助理 SKU pictures: the pictured values, the last first, under the feature id that
// the feature-definition page (the 1688 posting form's answer for the item's category) gives
// the pictured sale property, else the id the page itself gives that dimension. "" when the
// page pictures no variant.
std::string buildSkuPictures(const DetailPageValues& values,
                             std::string_view featureDefinitionPage);

// Taobao Assistant kind: skuList and price; the item fails with the refusal of a price the
// rule took to no price.
void skuListStage(ItemWork& work, const RunInputs& inputs);
// 商机助理 kind: skuArray and skuPics, after the feature list.
void skuArrayStage(ItemWork& work, const RunInputs& inputs);

}  // namespace quobix
