#pragma once
// What the readers find on one offer page, without harvesting it: which layout the page has,
// the values both package kinds read off it, and the values it lacked, with the inspection's
// two printed forms. The marketplace changes its offer page now and then; this is how a seller
// (or a script) sees what the program would read before a run. The reading is inspect_page.h's.

#include <string>
#include <string_view>
#include <vector>

#include "harvest/page/detail_page.h"
#include "harvest/page/detail_page_reader.h"

namespace quobix {

enum class PageLayout {
    Marked,          // the description meta sentence and the configuration keys
    CurrentDesktop,  // one data literal in window.context
    CurrentMobile,   // one data literal in window.__INIT_DATA
};

// "marked", "current-desktop", "current-mobile".
std::string_view pageLayoutKey(PageLayout layout);
// The layout's name on the console: "标记版式", "数据版式（电脑）", "数据版式（手机）".
std::string_view pageLayoutName(PageLayout layout);

struct InspectedTier {
    std::string minimum;  // the least quantity of the tier
    std::string price;
};

struct InspectedAttribute {
    std::string name;
    std::string value;  // several values joined by ","
};

// The page's values, texts as the page writes them (the title with its entities, a variant
// key with its escapes), each read once by the reader of the page's layout.
struct PageInspection {
    PageLayout layout = PageLayout::Marked;
    std::string title;         // as written
    std::string decodedTitle;  // with the entities decoded, as a run takes it
    std::string sourceCatId;
    // The name the category searches take, and where it came from (categoryNameOf).
    CategoryName categoryName;
    // The quantity-price tiers (the priceRange data, else the data-range attributes, else the
    // single-price block); singlePrice says the single-price block gave them.
    std::vector<InspectedTier> priceTiers;
    bool singlePrice = false;
    std::string referencePrice;  // the price of the variants that carry none
    std::string displayedPrice;
    std::string stock;
    std::string unit;
    std::string province;
    std::string city;
    std::vector<InspectedAttribute> attributes;
    // Every variant, its own price "" when the page gives it none (the reference price then
    // stands for it).
    std::vector<SkuVariant> variants;
    std::vector<SaleDimension> saleDimensions;  // named with feature ids (the data layouts)
    std::vector<std::string> mainPictures;
    std::vector<ColourPicture> variantPictures;
    std::string descriptionAddress;
    std::vector<PageFeature> features;  // the 1688 feature ids of the attributes
    // Where the title, the tiers and the attributes came from, on a layout that keeps them in
    // more than one place.
    ValueHomes homes;
    // The keys (inspectionJson's names) of the values every offer has that the page lacked;
    // the feature ids only where the layout names them, the reference price only where a
    // variant (or the item without variants) would take it.
    std::vector<std::string> lacked;
};

// The inspection for people, one value a line under Chinese labels, the title decoded as a
// run takes it; the values the page lacked last.
std::string inspectionText(const PageInspection& inspection);

// One JSON object with every value, UTF-8, for scripts: "layout", "title", "decodedTitle",
// "category", "categoryName" {"name","from"}, "priceTiers" [{"minimum","price"}], "singlePrice",
// "referencePrice", "displayedPrice", "stock", "unit", "location" {"province","city"}, "attributes"
// [{"name","value"}], "variants" [{"values":[...],"stock","price"}], "saleProperties"
// [{"name","fid","values":[...]}], "mainPictures" [...], "variantPictures"
// [{"value","address"}], "descriptionAddress", "features" [{"name","fid"}], "homes"
// {"title","priceTiers","attributes"}, "lacked" [...]. A home is "" where the layout has
// one home for the value or the page lacks it.
std::string inspectionJson(const PageInspection& inspection);

}  // namespace quobix
