#pragma once
// The reader of the marketplace's current offer page. Its data is one object literal: on the
// desktop page the second argument of the function assigned to window.context
// (window.context=(function(b,d){...})(window.contextPath,{"result":{"data":{...}}})), on
// the mobile page the object assigned to window.__INIT_DATA. The literal is parsed as data;
// each value is taken from the first member of its name in the object, wherever the page
// nests it.
//
// The values come out exactly as the marked page would carry them, so every stage works on
// them unchanged:
// - title (offerTitle, else subject, else productTitle.fields.title) and attribute sentence
//   (featureAttributes, else CpvEnhance's decisionCpv and then its normalCpv, each name
//   once; each item "name:value，" with a list of values joined by ",") HTML-escaped as the
//   page's meta sentence writes them;
// - variant keys and the other texts taken from the marked page's script written as they
//   stand in a JSON string (a quote as \", a backslash as \\); numbers as the literal
//   writes them;
// - stock canBookedAmount; category postCategoryId, else leafCategoryId, and its name
//   leafCategoryName; unit unit;
// - variants: skuInfoMap in page order, a key with the escaped ">" read as two values; each
//   with canBookCount and its discountPrice, else its price; when some variant has neither,
//   every variant takes the reference price, as the marked page's readings without prices do;
// - reference price and displayed price: the first tier's price of currentPrices, whose
//   tiers (beginAmount, price) are the 商机助理 price tiers; without currentPrices, the one
//   tier of mainPrice.fields.finalPriceModel.tradeWithoutPromotion (offerBeginAmount at
//   offerMinPrice, else offerMaxPrice);
// - the 商机助理 variant map: skuInfoMap's entries with their plain fields, in the marked
//   page's text form;
// - colour pictures and SKU pictures: the values of skuProps that carry an imageUrl, the
//   pictured property being the first dimension with a picture; 1688 feature ids: skuProps'
//   and featureAttributes' fid;
// - main pictures: mainImage, else the fullPathImageURI of every images item;
// - description address: detailUrl, which may answer plain HTML;
// - province and city: location ("广东省揭阳市") split after its province, autonomous
//   region, municipality or special region, both named without "省"/"市" as the marked page
//   names them (a municipality is its own city); a text that opens with none of these gives
//   neither.
// Every text is well-formed UTF-8 (JsonNode::text). A literal that never closes (the answer
// was cut short inside it) sets dataCutOff: its values are half an offer's.
// Each value that has more than one home names the one it came from (ValueHomes).
// The marked page's single-price block has no counterpart: a page without either price home
// gives no tiers, and the 商机助理 kind takes its single-price fallback with empty values.
// priceDisplayType is not read: the tiers and the variants' own prices already say what
// it would.

#include <optional>
#include <string>
#include <string_view>

#include "harvest/page/detail_page_reader.h"

namespace quobix {

// The page's data literal, from its opening brace to the end of the page; "" when the page
// carries none.
std::string_view currentPageLiteral(std::string_view page);

// Where a page's data literal stands: the desktop page's window.context or the mobile page's
// window.__INIT_DATA; None when the page carries neither.
enum class CurrentPageForm { None, Desktop, Mobile };
CurrentPageForm currentPageForm(std::string_view page);

// The values of a page that carries the data literal; std::nullopt for any other page (and
// for one whose literal does not even open as an object).
std::optional<DetailPageValues> readCurrentPage(std::string_view page, PackageKind kind);

// "广东省揭阳市" as {"广东", "揭阳"}, "上海市浦东新区" as {"上海", "上海"}; {"", ""} when the
// text opens with no province.
struct ProvinceAndCity {
    std::string province;
    std::string city;
};
ProvinceAndCity splitLocation(std::string_view location);

}  // namespace quobix
