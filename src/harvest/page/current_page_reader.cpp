#include "harvest/page/current_page_reader.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "text/json_literal.h"
#include "text/strings.h"
#include "text/utf8.h"

namespace quobix {
namespace {

constexpr std::string_view kContextName = "window.context";
constexpr std::string_view kContextArgument = "window.contextPath";
constexpr std::string_view kMobileDataName = "window.__INIT_DATA";

constexpr std::string_view kKeySeparator = "&gt;";  // between a variant key's two values
constexpr std::string_view kItemEnd = "，";         // closes every attribute item
constexpr std::string_view kPictureStart = "img";   // SKU picture addresses start here

// The members the reader takes, looked up in one walk over the literal.
enum Field : std::size_t {
    OfferTitle,
    Subject,
    CanBookedAmount,
    PostCategoryId,
    LeafCategoryId,
    Unit,
    SkuInfoMap,
    SkuProps,
    CurrentPrices,
    MainImage,
    Images,
    FeatureAttributes,
    DetailUrl,
    Location,
    ProductTitle,
    MainPrice,
    CpvEnhance,
    LeafCategoryName,
    FieldCount,
};
constexpr std::array<std::string_view, FieldCount> kFieldNames{
    "offerTitle", "subject",           "canBookedAmount",  "postCategoryId", "leafCategoryId",
    "unit",       "skuInfoMap",        "skuProps",         "currentPrices",  "mainImage",
    "images",     "featureAttributes", "detailUrl",        "location",       "productTitle",
    "mainPrice",  "CpvEnhance",        "leafCategoryName",
};

// The homes of the values that the layout keeps in more than one place, as inspect names
// them.
constexpr std::string_view kProductTitleHome = "productTitle.fields.title";
constexpr std::string_view kFinalPriceHome = "mainPrice.fields.finalPriceModel";
constexpr std::string_view kCpvHome = "CpvEnhance";

// Province-level names as a location text opens with them, and as the page names them.
struct Province {
    std::string_view full;
    std::string_view shortName;
    bool municipality = false;
};
// No short name opens another entry's name, so the order of the rows does not affect which one
// matches.
constexpr std::array<Province, 34> kProvinces{{
    {"北京市", "北京", true},   {"天津市", "天津", true},     {"上海市", "上海", true},
    {"重庆市", "重庆", true},   {"河北省", "河北"},           {"山西省", "山西"},
    {"辽宁省", "辽宁"},         {"吉林省", "吉林"},           {"黑龙江省", "黑龙江"},
    {"江苏省", "江苏"},         {"浙江省", "浙江"},           {"安徽省", "安徽"},
    {"福建省", "福建"},         {"江西省", "江西"},           {"山东省", "山东"},
    {"河南省", "河南"},         {"湖北省", "湖北"},           {"湖南省", "湖南"},
    {"广东省", "广东"},         {"海南省", "海南"},           {"四川省", "四川"},
    {"贵州省", "贵州"},         {"云南省", "云南"},           {"陕西省", "陕西"},
    {"甘肃省", "甘肃"},         {"青海省", "青海"},           {"台湾省", "台湾"},
    {"内蒙古自治区", "内蒙古"}, {"广西壮族自治区", "广西"},   {"西藏自治区", "西藏"},
    {"宁夏回族自治区", "宁夏"}, {"新疆维吾尔自治区", "新疆"}, {"香港特别行政区", "香港"},
    {"澳门特别行政区", "澳门"},
}};

// Gives the page's size, not npos, when only spaces remain, so callers test the result against
// size() before reading a character.
std::size_t skipSpaces(std::string_view page, std::size_t at) {
    const std::size_t found = page.find_first_not_of(" \t\r\n", at);
    return found == std::string_view::npos ? page.size() : found;
}

// Where the value assigned to `name` starts ("name = value"), or npos.
std::size_t assignedValue(std::string_view page, std::string_view name) {
    // A mention that is not an assignment is passed over and the search goes on. This also keeps
    // "window.context" from matching inside "window.contextPath", where a "P" follows the name
    // instead of "=".
    for (std::size_t at = page.find(name); at != std::string_view::npos;
         at = page.find(name, at + 1)) {
        const std::size_t sign = skipSpaces(page, at + name.size());
        // A second "=" means a comparison such as "window.context == null", which assigns nothing.
        if (sign < page.size() && page[sign] == '=' &&
            (sign + 1 == page.size() || page[sign + 1] != '=')) {
            return skipSpaces(page, sign + 1);
        }
    }
    return std::string_view::npos;
}

std::string htmlEscaped(std::string_view text) {
    // The ampersand goes first; done later, it would escape the entities made by the other steps,
    // turning "<" into "&amp;lt;".
    std::string escaped = replaceAll(text, "&", "&amp;");
    escaped = replaceAll(escaped, "\"", "&quot;");
    escaped = replaceAll(escaped, "<", "&lt;");
    return replaceAll(escaped, ">", "&gt;");
}

// The first of the nodes that gives a text.
std::string firstText(std::initializer_list<JsonNode> nodes) {
    // The order of the nodes is their precedence; an absent or empty text passes the turn to the
    // next.
    for (const JsonNode& node : nodes) {
        std::string text = node.text();
        if (!text.empty()) {
            return text;
        }
    }
    return {};
}

// One attribute as the meta sentence writes it ("name:value，", several values joined by
// ","), and the feature id it names.
void appendAttribute(JsonNode attribute, std::string_view name, DetailPageValues& values) {
    std::string value;
    for (const JsonNode& item : attribute.member("values").items()) {
        if (!value.empty()) {
            value += ',';
        }
        value += item.text();
    }
    if (value.empty()) {
        value = attribute.member("value").text();
    }
    values.attributeSentence += htmlEscaped(name) + ":" + htmlEscaped(value);
    values.attributeSentence += kItemEnd;
    const std::string fid = attribute.member("fid").text();
    if (!fid.empty()) {
        values.attributeFeatures.push_back({htmlEscaped(name), fid});
    }
}

void readFeatureAttributes(JsonNode attributes, DetailPageValues& values) {
    for (const JsonNode& attribute : attributes.items()) {
        const std::string name = attribute.member("name").text();
        if (!name.empty()) {
            appendAttribute(attribute, name, values);
        }
    }
}

// CpvEnhance's decisive attributes, then its others; a name the decisive ones gave once
// is not given again.
void readCpvAttributes(JsonNode cpv, DetailPageValues& values) {
    std::vector<std::string> seen;
    for (const std::string_view list : {"decisionCpv", "normalCpv"}) {
        for (const JsonNode& attribute : cpv.member(list).items()) {
            std::string name = attribute.member("name").text();
            if (name.empty() || std::find(seen.begin(), seen.end(), name) != seen.end()) {
                continue;
            }
            appendAttribute(attribute, name, values);
            seen.push_back(std::move(name));
        }
    }
}

// featureAttributes, else (absent or without a named attribute) CpvEnhance.
void readAttributes(JsonNode featureAttributes, JsonNode cpv, DetailPageValues& values) {
    readFeatureAttributes(featureAttributes, values);
    if (!values.attributeSentence.empty()) {
        values.homes.attributes = kFieldNames[FeatureAttributes];
        return;
    }
    readCpvAttributes(cpv, values);
    if (!values.attributeSentence.empty()) {
        values.homes.attributes = kCpvHome;
    }
}

struct PriceTier {
    std::string begin;
    std::string price;
};

std::vector<PriceTier> currentPriceTiers(JsonNode currentPrices) {
    std::vector<PriceTier> tiers;
    for (const JsonNode& tier : currentPrices.items()) {
        std::string price = tier.member("price").text();
        if (!price.empty()) {
            tiers.push_back({tier.member("beginAmount").text(), std::move(price)});
        }
    }
    return tiers;
}

// The price block's one tier: the least quantity at the lowest price (the highest when the
// lowest is not given), before any promotion.
std::vector<PriceTier> finalPriceTiers(JsonNode mainPrice) {
    const JsonNode trade =
        mainPrice.member("fields").member("finalPriceModel").member("tradeWithoutPromotion");
    std::string price = firstText({trade.member("offerMinPrice"), trade.member("offerMaxPrice")});
    if (price.empty()) {
        return {};
    }
    return {{trade.member("offerBeginAmount").text(), std::move(price)}};
}

// currentPrices' tiers, else the price block's.
std::vector<PriceTier> priceTiers(JsonNode currentPrices, JsonNode mainPrice,
                                  DetailPageValues& values) {
    std::vector<PriceTier> tiers = currentPriceTiers(currentPrices);
    if (!tiers.empty()) {
        values.homes.priceTiers = kFieldNames[CurrentPrices];
        return tiers;
    }
    tiers = finalPriceTiers(mainPrice);
    if (!tiers.empty()) {
        values.homes.priceTiers = kFinalPriceHome;
    }
    return tiers;
}

// offerTitle, else subject, else the title component's.
std::string readTitle(const std::vector<JsonNode>& field, DetailPageValues& values) {
    for (const Field home : {OfferTitle, Subject}) {
        std::string title = field[home].text();
        if (!title.empty()) {
            values.homes.title = kFieldNames[home];
            return title;
        }
    }
    std::string title = field[ProductTitle].member("fields").member("title").text();
    if (!title.empty()) {
        values.homes.title = kProductTitleHome;
    }
    return title;
}

struct Variant {
    std::string key;  // as the marked page writes it
    JsonNode fields;
};

std::vector<Variant> variants(JsonNode skuInfoMap) {
    std::vector<Variant> result;
    for (auto& [key, fields] : skuInfoMap.members()) {
        // Entries that are not objects hold no variant fields. The key is escaped here once, and
        // later steps use it as it is.
        if (fields.isObject()) {
            result.push_back({jsonEscaped(key), fields});
        }
    }
    return result;
}

std::string variantPrice(JsonNode fields) {
    // A discount price wins over the regular one.
    return firstText({fields.member("discountPrice"), fields.member("price")});
}

// The variants as the marked page's readings give them: the two-value keys when there are
// any, else the one-value keys; their own prices when every one of them has a price.
void readSkuVariants(const std::vector<Variant>& all, DetailPageValues& values) {
    // A single two-value key makes the whole map count as two-valued, so this has to be known
    // before any variant is taken.
    bool twoValues = false;
    for (const Variant& variant : all) {
        twoValues = twoValues || variant.key.find(kKeySeparator) != std::string::npos;
    }
    bool everyPrice = true;
    for (const Variant& variant : all) {
        const std::size_t separator = variant.key.find(kKeySeparator);
        // Keys of the other shape are left out: of "红&gt;M", "红&gt;L" and "蓝" only the first two
        // are kept. A variant left out does not count towards everyPrice either.
        if ((separator != std::string::npos) != twoValues) {
            continue;
        }
        SkuVariant sku;
        // The key splits at its first separator: "红&gt;M" gives 红 and M, and any further separator
        // stays in the second value.
        if (twoValues) {
            sku.firstValue = variant.key.substr(0, separator);
            sku.secondValue = variant.key.substr(separator + kKeySeparator.size());
        } else {
            sku.firstValue = variant.key;
        }
        sku.stock = variant.fields.member("canBookCount").text();
        sku.price = variantPrice(variant.fields);
        everyPrice = everyPrice && !sku.price.empty();
        values.skuVariants.push_back(std::move(sku));
    }
    // With no variant kept, skuKeys stays at its default instead of claiming a key shape.
    if (values.skuVariants.empty()) {
        return;
    }
    // Prices are all or nothing: one kept variant without a price clears those of the others, so
    // the list never mixes priced and unpriced entries.
    if (!everyPrice) {
        for (SkuVariant& sku : values.skuVariants) {
            sku.price.clear();
        }
    }
    values.skuKeys = twoValues ? (everyPrice ? SkuKeys::TwoWithPrices : SkuKeys::Two)
                               : (everyPrice ? SkuKeys::OneWithPrices : SkuKeys::One);
}

// The variant map's inside as the marked page writes it between "skuMap":{ and its closing
// "}}": every variant with its plain fields, the last variant's closing brace left off.
std::string markedSkuMap(const std::vector<Variant>& all) {
    // Variants A and B with prices "5" and "6" give "A":{"price":"5"},"B":{"price":"6" and stop
    // there. The brace of each variant is written only when the next one begins.
    std::string map;
    for (const Variant& variant : all) {
        std::string fields;
        for (const auto& [name, field] : variant.fields.members()) {
            // Nested objects and arrays are left out; only plain values go into the map.
            if (field.isObject() || field.isArray()) {
                continue;
            }
            if (!fields.empty()) {
                fields += ',';
            }
            fields += "\"" + jsonEscaped(name) + "\":";
            // Strings get their quotes and escapes back and null is spelled out, while the
            // remaining values are written bare.
            fields += field.isString() ? "\"" + jsonEscaped(field.text()) + "\""
                      : field.isNull() ? std::string("null")
                                       : field.text();
        }
        // A variant without plain fields is skipped before the separator is added, so it leaves
        // neither an empty entry nor a stray "},".
        if (fields.empty()) {
            continue;
        }
        if (!map.empty()) {
            map += "},";
        }
        map += "\"" + variant.key + "\":{" + fields;
    }
    return map;
}

// skuProps: the dimensions with their feature ids, and the pictured values.
void readSkuProps(JsonNode skuProps, PackageKind kind, DetailPageValues& values) {
    for (const JsonNode& dimension : skuProps.items()) {
        SaleDimension sale{
            dimension.member("fid").text(), jsonEscaped(dimension.member("prop").text()), {}};
        for (const JsonNode& value : dimension.member("value").items()) {
            const std::string name = jsonEscaped(value.member("name").text());
            // The value joins its dimension before its picture is looked at, so values without a
            // picture are kept too.
            sale.values.push_back(name);
            const std::string address = jsonEscaped(value.member("imageUrl").text());
            if (address.empty()) {
                continue;
            }
            // The Taobao kind keeps the whole address; the other kind keeps it only from "img" on,
            // in any letter case, and takes no picture from an address lacking it.
            if (kind == PackageKind::Taobao) {
                values.colourPictures.push_back({address, name});
                continue;
            }
            const std::size_t start = findIgnoreCase(address, kPictureStart);
            if (start == std::string::npos) {
                continue;
            }
            values.skuPictures.push_back({address.substr(start), name});
            // The first dimension with a usable picture names the picture property; later ones do
            // not replace a name already set.
            if (values.skuPictureProperty.empty()) {
                values.skuPictureProperty = sale.prop;
            }
        }
        // For the Taobao kind the dimension only served to find the colour pictures and is dropped
        // here.
        if (kind == PackageKind::Alibaba) {
            values.saleDimensions.push_back(std::move(sale));
        }
    }
}

void readMainPictures(JsonNode mainImage, JsonNode images, DetailPageValues& values) {
    for (const JsonNode& address : mainImage.items()) {
        if (std::string text = address.text(); !text.empty()) {
            values.mainPictureAddresses.push_back(jsonEscaped(text));
        }
    }
    // The "images" list is a fallback, read only when "mainImage" gave no address, so the two are
    // never mixed.
    if (!values.mainPictureAddresses.empty()) {
        return;
    }
    for (const JsonNode& image : images.items()) {
        if (std::string text = image.member("fullPathImageURI").text(); !text.empty()) {
            values.mainPictureAddresses.push_back(jsonEscaped(text));
        }
    }
}

// True when the literal that `text` opens with closes before the text ends: its braces and
// brackets balance, strings (in either quote) read with their escapes. Linear in the text.
bool literalCloses(std::string_view text) {
    // Braces and brackets share this counter. {"a":[1]} takes it through 1, 2, 1 and 0 and closes;
    // cut to {"a":[1] it ends at 1 and the answer is false.
    int depth = 0;
    char quote = 0;  // the quote of the string being read; 0 outside strings
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\') {
                ++i;
            } else if (c == quote) {
                quote = 0;
            }
            // Brackets inside a string are text and must not change the depth.
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if ((c == '}' || c == ']') && --depth == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// The text is a view into the page and must not outlive it. The default, empty text with form
// None, means that no literal was found.
struct LiteralAt {
    std::string_view text;
    CurrentPageForm form = CurrentPageForm::None;
};

// The desktop object is tried first, in both of its forms, and the mobile object only when neither
// leads to an opening brace.
LiteralAt findLiteral(std::string_view page) {
    std::size_t at = assignedValue(page, kContextName);
    // A value that does not open with a brace is taken for a function call, whose data is one of
    // its arguments.
    if (at != std::string_view::npos && at < page.size() && page[at] != '{') {
        // The function form: the literal is the argument after window.contextPath.
        const std::size_t argument = page.find(kContextArgument, at);
        // Cleared first, so that a call without the expected argument, comma or value falls
        // through to the mobile form.
        at = std::string_view::npos;
        if (argument != std::string_view::npos) {
            const std::size_t comma = skipSpaces(page, argument + kContextArgument.size());
            if (comma < page.size() && page[comma] == ',') {
                at = skipSpaces(page, comma + 1);
            }
        }
    }
    if (at != std::string_view::npos && at < page.size() && page[at] == '{') {
        // The view runs to the end of the page, not of the literal, so whatever reads it has to
        // find the closing brace itself.
        return {page.substr(at), CurrentPageForm::Desktop};
    }
    at = assignedValue(page, kMobileDataName);
    if (at != std::string_view::npos && at < page.size() && page[at] == '{') {
        return {page.substr(at), CurrentPageForm::Mobile};
    }
    return {};
}

}  // namespace

std::string_view currentPageLiteral(std::string_view page) {
    return findLiteral(page).text;
}

CurrentPageForm currentPageForm(std::string_view page) {
    return findLiteral(page).form;
}

std::optional<DetailPageValues> readCurrentPage(std::string_view page, PackageKind kind) {
    const std::string_view literalText = currentPageLiteral(page);
    if (literalText.empty()) {
        return std::nullopt;
    }
    const JsonLiteral literal(literalText);
    const JsonNode root = literal.root();
    if (!root.isObject()) {
        return std::nullopt;
    }
    const std::vector<JsonNode> field = root.firstMembers(kFieldNames);

    DetailPageValues values;
    // A literal that did not parse to its end may only be damaged further in (its values up
    // to the damage stand); one that never closes belongs to an answer that was cut short.
    values.dataCutOff = !literal.complete() && !literalCloses(literalText);
    const std::string title = readTitle(field, values);
    values.title = std::string(utf8Prefix(htmlEscaped(title), kMaxTitleBytes));
    values.stock = field[CanBookedAmount].text();
    values.sourceCatId = firstText({field[PostCategoryId], field[LeafCategoryId]});
    values.categoryName =
        std::string(utf8Prefix(trim(field[LeafCategoryName].text()), kMaxCategoryNameBytes));
    if (!values.categoryName.empty()) {
        values.homes.categoryName = kFieldNames[LeafCategoryName];
    }
    readAttributes(field[FeatureAttributes], field[CpvEnhance], values);

    const std::vector<PriceTier> tiers = priceTiers(field[CurrentPrices], field[MainPrice], values);
    const std::string firstPrice = tiers.empty() ? std::string() : tiers.front().price;
    const std::vector<Variant> all = variants(field[SkuInfoMap]);
    readSkuProps(field[SkuProps], kind, values);
    values.descriptionAddress = jsonEscaped(field[DetailUrl].text());
    values.descriptionMayBeHtml = true;
    readMainPictures(field[MainImage], field[Images], values);

    if (kind == PackageKind::Taobao) {
        readSkuVariants(all, values);
        values.referencePrice = firstPrice;
        ProvinceAndCity location = splitLocation(field[Location].text());
        values.province = std::move(location.province);
        values.city = std::move(location.city);
        return values;
    }
    for (const PriceTier& tier : tiers) {
        values.dataRanges.push_back({tier.begin, tier.price});
    }
    values.unit = field[Unit].text();
    values.displayedPrice = firstPrice;
    values.skuMap = markedSkuMap(all);
    return values;
}

// "浙江省杭州市余杭区" gives 浙江 and 杭州, "上海市浦东新区" gives 上海 twice, and a province alone leaves the city
// empty. A text that opens with no listed name gives two empty strings.
ProvinceAndCity splitLocation(std::string_view location) {
    const std::string text = trim(location);
    for (const Province& province : kProvinces) {
        std::string_view rest;
        // The full name is tested first: "浙江" also opens "浙江省", and matching it would leave "省" at
        // the front of the city.
        if (startsWith(text, province.full)) {
            rest = std::string_view(text).substr(province.full.size());
        } else if (startsWith(text, province.shortName)) {
            rest = std::string_view(text).substr(province.shortName.size());
        } else {
            continue;
        }
        // A municipality is its own city; any other city is named without its "市" and
        // without the district after it.
        std::string city = province.municipality ? std::string(province.shortName) : trim(rest);
        // Everything from the first "市" on goes, the district included; a city written without it,
        // as in "云南 大理", stays whole.
        if (const std::size_t end = city.find("市"); end != std::string::npos) {
            city.erase(end);
        }
        return {std::string(province.shortName), std::move(city)};
    }
    return {};
}

}  // namespace quobix
