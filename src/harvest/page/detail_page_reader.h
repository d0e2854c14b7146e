#pragma once
// Every read of the offer-detail page that the stages need, in one place. The marketplace
// has changed its page layout more than once; each layout has its own reader that fills the
// same values, and the logic in the stages stays as it is. This one reads the marked page
// (the description meta sentence, the quoted or unquoted configuration keys, the variant
// map); current_page_reader.h reads the page whose data is one object literal, and
// readDetailPage picks the reader that fits the page.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "package/item_record.h"

namespace quobix {

// One quantity-price tier of a "data-range" attribute.
struct DataRangeTier {
    std::string begin;  // minimum quantity
    std::string price;
};

// Which reading of the variant map matched: keys of two values (the second after the escaped
// ">") or of one, each with the variants' own prices or without them. Only one reading's
// variants are kept: a reading is tried only when the one before it found nothing.
enum class SkuKeys { None, TwoWithPrices, Two, OneWithPrices, One };

// One variant of the map, its texts as the page writes them.
struct SkuVariant {
    std::string firstValue;   // the key's first (or only) value
    std::string secondValue;  // the key's second value; "" for one-value keys
    std::string stock;        // canBookCount
    std::string price;        // discountPrice; "" when the reading takes no prices
};

// One pictured variant value (商机助理 SKU pictures).
struct SkuPicture {
    std::string address;  // from "img" on: no scheme, no host
    std::string value;    // the variant value it shows
};

// A variant value's picture (Taobao Assistant colour pictures).
struct ColourPicture {
    std::string address;
    std::string value;  // the colour value's name as the page gives it
};

// An attribute's 1688 feature id as the page names it (商机助理 kind).
struct PageFeature {
    std::string name;
    std::string fid;
};

// A sale dimension with its 1688 feature id and its value names, in page order, as the
// page names them (商机助理 kind).
struct SaleDimension {
    std::string fid;
    std::string prop;
    std::vector<std::string> values;
};

// The longest title taken from a page, in UTF-8 bytes: far beyond any real offer's (the
// marketplace's own titles stay under a hundred characters), so only a broken or hostile page
// is cut, at a character boundary, and title cleaning never meets a title longer than this.
inline constexpr std::size_t kMaxTitleBytes = 2000;
// The longest category name taken from a page, in UTF-8 bytes: the marketplace's names are a
// few characters, and the name becomes a search keyword in a request address.
inline constexpr std::size_t kMaxCategoryNameBytes = 256;

// Where a reader found the values that its layout keeps in more than one place, named as the
// page names them ("offerTitle", "productTitle.fields.title", "currentPrices",
// "mainPrice.fields.finalPriceModel", "featureAttributes", "CpvEnhance",
// "leafCategoryName"); "" where the value was not found, and for the marked page, which has
// one home for each.
struct ValueHomes {
    std::string title;
    std::string priceTiers;
    std::string attributes;
    std::string categoryName;
};

// The raw texts of the page, exactly as they stand (no entity decoding, no rewriting), but
// the title cut to kMaxTitleBytes. A marker that is missing leaves its value empty.
struct DetailPageValues {
    std::string title;              // between "。这是" and "的详细页面。"
    std::string stock;              // the first "max":"..." value
    std::string sourceCatId;        // catid':'...' (or catid:'...')
    std::string attributeSentence;  // between "详细页面。" and "。我们还为"
    // The category's name as the page gives it, cut to kMaxCategoryNameBytes; the marked
    // page gives none.
    std::string categoryName;
    ValueHomes homes;

    // Taobao Assistant kind only.
    std::string province;
    std::string city;

    // 商机助理 kind only.
    std::string priceRange;                 // inside "priceRange":[[ ... ]],
    std::vector<DataRangeTier> dataRanges;  // every data-range attribute, in page order
    std::string singleMinimum;              // after "&ge;" (single-price block)
    std::string singlePrice;                // the value cell after "&yen;</span>"
    std::string unit;                       // unit':'...' (or unit:'...')
    std::string displayedPrice;             // <td class="de-value">&yen;...</td>

    // Sale properties and prices.
    // Taobao Assistant kind: the variants of the first reading that matched, in page order,
    // and the reference price (refPrice':'...' or refPrice:'...').
    SkuKeys skuKeys = SkuKeys::None;
    std::vector<SkuVariant> skuVariants;
    std::string referencePrice;
    // 商机助理 kind: the variant map's inside (between "skuMap":{ or skuMap:{ and }}), the pictured
    // variant values in page order, and the name of the pictured sale property.
    std::string skuMap;
    std::vector<SkuPicture> skuPictures;
    std::string skuPictureProperty;
    // 商机助理 kind: the feature ids the page itself names for its attributes and sale
    // dimensions; the marked page names none.
    std::vector<PageFeature> attributeFeatures;
    std::vector<SaleDimension> saleDimensions;

    // Description, both kinds.
    std::string descriptionAddress;  // between data-tfs-url=" and the next "
    // The address may answer the description as plain HTML rather than in a script.
    bool descriptionMayBeHtml = false;

    // Pictures, in page order: the variant values' pictures (Taobao Assistant kind) and every
    // main picture of the offer (both kinds; the stage decides how many it keeps).
    std::vector<ColourPicture> colourPictures;
    std::vector<std::string> mainPictureAddresses;
    // The page's data object breaks off before it closes: the answer was cut short, and the
    // values read before the break (half the variants, no stock) are not the offer's.
    bool dataCutOff = false;
};

// Reads the values of the given package kind; the other kind's values stay empty. A page
// that carries the current layout's data object is read by its reader, any other page by
// readMarkedPage.
DetailPageValues readDetailPage(std::string_view page, PackageKind kind);

// The marked page's reader alone.
DetailPageValues readMarkedPage(std::string_view page, PackageKind kind);

}  // namespace quobix
