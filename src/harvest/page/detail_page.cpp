#include "harvest/page/detail_page.h"

#include <array>
#include <utility>

#include "harvest/page/current_page_reader.h"
#include "text/pattern.h"
#include "text/strings.h"
#include "text/text_between.h"

namespace quobix {
namespace {

constexpr std::string_view kDetailQuery = "spm=0.0.0.0.G2RPwY&sk=consign";

// Order matters: "&amp;amp;" must end as one space (step one leaves " amp;", step two
// removes the "amp;").
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kTitleEntities{{
    {"&amp;", " "},
    {"amp;", ""},
    {"&apos;", "'"},
    {"&lt;", "<"},
    {"&gt;", ">"},
    {"&middot;", "·"},
    {"&rsquo;", "’"},
    {"&mdash;", "—"},
    {"&lsquo;", "‘"},
    {"&quot;", "\""},
    {"&deg;", "°"},
}};

constexpr std::string_view kItemEnd = "，";  // closes every item of the attribute sentence
constexpr std::string_view kTierSeparator = "`";
constexpr std::string_view kTermOfferProcess = "180";

constexpr std::string_view kAntiRobotTitle = "验证码拦截";
constexpr std::string_view kAntiRobotPath = "/punish";
constexpr std::string_view kMarkedPageTitleEnd = "的详细页面。";

}  // namespace

std::string detailPageAddress(std::string_view offerId, const Hosts& hosts) {
    if (!isAsciiDigits(offerId)) {
        return {};
    }
    // An empty page address has to stay empty. With the query appended it would no longer be
    // empty, and requestDetailPage, which tests for that, would try to fetch it.
    const std::string page = offerPageAddress(offerId, hosts);
    return page.empty() ? std::string() : page + "?" + std::string(kDetailQuery);
}

web::FetchedPage requestDetailPage(std::string_view offerId, const Hosts& hosts) {
    const std::string url = detailPageAddress(offerId, hosts);
    return url.empty() ? web::FetchedPage{} : web::fetchPage(url);
}

std::string fetchDetailPage(std::string_view offerId, const Hosts& hosts) {
    return requestDetailPage(offerId, hosts).text;
}

bool isSecurityCheck(std::string_view page, const Hosts& hosts) {
    const std::string host = hosts.hostName(HostKey::Security);
    // Searching for an empty text succeeds at position 0, so without the empty test every page
    // would count as a security check when no host is set.
    return (!host.empty() && page.find(host) != std::string_view::npos) || isAntiRobotAnswer(page);
}

bool isAntiRobotAnswer(std::string_view page) {
    const std::string title = textBetween(page, "<title>", "</title>", 0, true);
    if (title.find(kAntiRobotTitle) != std::string::npos) {
        return true;
    }
    // The path counts only when neither layout's offer data is present: a page with the marked
    // title sentence or with a data literal is still taken for an offer.
    return findIgnoreCase(page, kAntiRobotPath) != std::string_view::npos &&
           page.find(kMarkedPageTitleEnd) == std::string_view::npos &&
           currentPageLiteral(page).empty();
}

std::string decodeTitleEntities(std::string_view title) {
    std::string text(title);
    // Each pass works on the output of the one before, so a doubly escaped "&amp;lt;" ends as "
    // lt;" and not as "<".
    for (const auto& [entity, replacement] : kTitleEntities) {
        text = replaceAll(text, entity, replacement);
    }
    return text;
}

std::string buildTaobaoAttributeList(std::string_view attributeSentence) {
    std::string source(attributeSentence);
    // The pattern below takes an item only up to its closing "，"; without this one the last item
    // of a sentence that lacks it would be lost.
    source += kItemEnd;
    // Done before the list is built, so that an ASCII ";" in the result only ever closes a pair.
    // "颜色:红,蓝，材质:棉" gives "颜色:红;颜色:蓝;材质:棉;".
    source = replaceAll(source, ";", "；");
    std::string list;
    for (const Match& match : patternSearch(source, "(.*?):(.*?)，")) {
        for (const std::string& value : split(match.group(2), ",")) {
            list += match.group(1);
            list += ':';
            list += value;
            list += ';';
        }
    }
    // The sentence comes HTML-escaped; the ";" rewrite above has just disguised "&amp;".
    return replaceAll(list, "&amp；", "&");
}

std::string buildAlibabaAttributeText(std::string_view attributeSentence) {
    // A full-width comma inside a value would otherwise split the value into two items.
    PerlOptions caseSensitive;
    caseSensitive.caseSensitive = true;
    // A piece that reaches the next "，" without a colon belongs to the value before it:
    // "材质:棉，麻，颜色:红，" becomes "材质:棉麻，颜色:红，".
    std::string text =
        perlReplace(attributeSentence, "(:.[^:]*?)(，)(.[^:]*?，)", "$1$3", caseSensitive);
    text = replaceAll(text, "&amp；", "&");
    text = replaceAll(text, "&le;", "≤");
    // buildFeatureList later turns "，" into ",". Values joined by "," must use another sign by
    // then, or they could not be told from items.
    text = replaceAll(text, ",", "|");
    text = replaceAll(text, "&middot;", "·");

    std::string wrapped(kItemEnd);
    const std::vector<std::string> items = split(text, kItemEnd);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            wrapped += kItemEnd;
        }
        wrapped += items[i];
    }
    wrapped += kItemEnd;
    return wrapped;
}

PriceTiers buildPriceTiers(const DetailPageValues& values) {
    PriceTiers tiers;
    // The tier boundary goes first because it contains ", " itself; the next step would otherwise
    // break it up. "2, 10.00], [100, 9.50" becomes "2:10.00`100:9.50".
    tiers.priceRanges = replaceAll(values.priceRange, "], [", kTierSeparator);
    tiers.priceRanges = replaceAll(tiers.priceRanges, ", ", ":");
    if (tiers.priceRanges.empty()) {
        for (const DataRangeTier& tier : values.dataRanges) {
            if (!tiers.priceRanges.empty()) {
                tiers.priceRanges += kTierSeparator;
            }
            tiers.priceRanges += tier.begin + ":" + tier.price;
        }
    }
    tiers.isSkuTradeSupported = "0";
    if (tiers.priceRanges.empty()) {
        // With no single price on the page either, this still gives ":", so priceRanges is never
        // empty on return.
        tiers.priceRanges = values.singleMinimum + ":" + values.singlePrice;
        tiers.isSkuTradeSupported = "1";
    }
    return tiers;
}

std::string buildFeatureList(std::string_view mappedAttributes, std::string_view priceRanges,
                             std::string_view unit, std::string_view displayedPrice) {
    // "2:10.00`100:9.50" becomes "2,,10.00;100,,9.50", the form the tier feature carries.
    std::string tiers = replaceAll(priceRanges, kTierSeparator, ";");
    tiers = replaceAll(tiers, ":", ",,");

    std::string text(mappedAttributes);
    text += "\"4341\":\"" + tiers + "\"，";
    text += "\"1459\":\"" + std::string(unit) + "\"，";
    text += "\"8021\":\"" + std::string(displayedPrice) + "\"";
    // Runs after the features are appended, since the separators between them are full-width too.
    text = replaceAll(text, "，", ",");

    // The attribute text opens with the comma that wraps its items; that comma goes. An
    // item-less text ("，，") would leave a second one and the importer's JSON would open
    // with "{,", so every leading comma goes. Commas further in (the ",," of the tiers)
    // belong to the values.
    const std::size_t first = text.find_first_not_of(',');
    text.erase(0, first == std::string::npos ? text.size() : first);
    return "{" + text + "}";
}

CategoryName categoryNameOf(std::string tableName, const DetailPageValues& values) {
    if (!tableName.empty()) {
        return {std::move(tableName), std::string(kCategoryTableHome)};
    }
    return {values.categoryName, values.homes.categoryName};
}

void extractBasicValues(std::string_view page, PackageKind kind, ItemRecord& item) {
    extractBasicValues(readDetailPage(page, kind), kind, item);
}

void extractBasicValues(const DetailPageValues& values, PackageKind kind, ItemRecord& item) {
    item.title = decodeTitleEntities(values.title);
    item.num = values.stock;
    item.sourceCatId = values.sourceCatId;
    item.item_weight.clear();

    if (kind == PackageKind::Taobao) {
        // The record's offerId must be set before this call; nothing here fills it.
        item.num_id = item.offerId;
        item.location_state = values.province;
        item.location_city = values.city;
        item.attributeList = buildTaobaoAttributeList(values.attributeSentence);
        // The price and feature fields keep whatever the record held before.
        return;
    }

    item.attributeList = buildAlibabaAttributeText(values.attributeSentence);
    PriceTiers tiers = buildPriceTiers(values);
    // The tiers have to be in the record before the feature list is built, because
    // buildFeatureList is given the record's copy and the local one has been moved from.
    item.priceRanges = std::move(tiers.priceRanges);
    item.isSkuTradeSupported = std::move(tiers.isSkuTradeSupported);
    // Until the 1688 feature matching runs, the attribute text goes in as it stands; that
    // stage calls buildFeatureList again with its mapped text.
    item.productFeatureList =
        buildFeatureList(item.attributeList, item.priceRanges, values.unit, values.displayedPrice);
    item.termOfferProcess = std::string(kTermOfferProcess);
}

}  // namespace quobix
