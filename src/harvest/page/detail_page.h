#pragma once
// The offer-detail page of one item: download, security-check test and the basic values
// (title, stock, category, location, attributes, and the 商机助理 price tiers and features).
// The page reads live in detail_page_reader.h; this is the logic that shapes the values.

#include <string>
#include <string_view>

#include "harvest/page/detail_page_reader.h"
#include "package/item_record.h"
#include "shell/hosts.h"
#include "web/page_request.h"

namespace quobix {

// The item's offer-detail page as UTF-8 text, over HTTPS unless the detail host is a full
// origin, carrying the shared cookie store. No text, and a failure saying why, when the
// request fails (a page that broke off or stalled half-way included). No text and no
// request either when the detail host is empty, or when `offerId` is not a run of ASCII
// digits: ids come from list files and pasted text, and anything else would change the
// address that is requested.
web::FetchedPage requestDetailPage(std::string_view offerId, const Hosts& hosts);

// requestDetailPage's text alone: "" on any failure.
std::string fetchDetailPage(std::string_view offerId, const Hosts& hosts);

// The address fetchDetailPage requests for the offer; "" when it would request nothing.
std::string detailPageAddress(std::string_view offerId, const Hosts& hosts);

// True when the page mentions the security-check host (case-sensitive; an empty host never
// matches), or is the marketplace's anti-robot answer (isAntiRobotAnswer).
bool isSecurityCheck(std::string_view page, const Hosts& hosts);

// The answer the marketplace gives a client it takes for a robot instead of the offer: a page
// titled "验证码拦截", or a page without offer data that loads its slider from a "/punish"
// path.
bool isAntiRobotAnswer(std::string_view page);

// The title's entities decoded with the marketplace's fixed table. "&amp;" becomes a space
// and "&quot;" a double quote.
std::string decodeTitleEntities(std::string_view title);

// Taobao kind: "name:value;" for every value of every attribute of the sentence, values
// split at ",", ASCII ";" inside values turned full-width.
std::string buildTaobaoAttributeList(std::string_view attributeSentence);

// 商机助理 kind: the attribute items "name:value", joined and wrapped by "，", as the 1688
// feature matching expects them.
std::string buildAlibabaAttributeText(std::string_view attributeSentence);

struct PriceTiers {
    std::string priceRanges;          // "min:price" items joined by "`"
    std::string isSkuTradeSupported;  // "1" when the single-price fallback gave the tiers
};

// The tiers of the priceRange data, else of the data-range attributes, else the single
// price ("minimum:price", isSkuTradeSupported "1").
PriceTiers buildPriceTiers(const DetailPageValues& values);

// productFeatureList: the mapped attribute text (the 1688 feature matching's output, or
// the attribute text itself while no mapping ran) followed by the price-range, unit and
// price features, in braces.
std::string buildFeatureList(std::string_view mappedAttributes, std::string_view priceRanges,
                             std::string_view unit, std::string_view displayedPrice);

// The home of a Category name that the Category table gave.
inline constexpr std::string_view kCategoryTableHome = "categoryTable";

struct CategoryName {
    std::string name;
    std::string home;  // kCategoryTableHome, the page's home of the name, or ""
};

// The Category name that the category searches take: the Category table's name for the
// offer's category (`tableName`, "" when the table has no row for it), else the name the
// page gives.
CategoryName categoryNameOf(std::string tableName, const DetailPageValues& values);

// Fills title (entity-decoded, not yet cleaned), num, sourceCatId, attributeList and
// item_weight (empty) for both kinds; num_id and the location for the Taobao kind;
// priceRanges, isSkuTradeSupported, productFeatureList and termOfferProcess for 商机助理.
void extractBasicValues(std::string_view page, PackageKind kind, ItemRecord& item);
// The same from values already read off the page.
void extractBasicValues(const DetailPageValues& values, PackageKind kind, ItemRecord& item);

}  // namespace quobix
