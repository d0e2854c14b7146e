#include "harvest/page/page_inspection.h"

#include <json/json.h>

#include <utility>

#include "harvest/page/current_page_reader.h"
#include "harvest/page/detail_page.h"
#include "harvest/page/inspect_page.h"
#include "text/strings.h"
#include "text/utf8.h"

namespace quobix {
namespace {

constexpr std::string_view kTierSeparator = "`";
constexpr std::string_view kAttributeEnd = "，";

// inspectPage asks this only after readCurrentPage has accepted the page, so a recognised form
// alone does not make a page a current layout.
PageLayout layoutOf(std::string_view page) {
    switch (currentPageForm(page)) {
        case CurrentPageForm::Desktop:
            return PageLayout::CurrentDesktop;
        case CurrentPageForm::Mobile:
            return PageLayout::CurrentMobile;
        case CurrentPageForm::None:
            break;
    }
    return PageLayout::Marked;
}

}  // namespace

// Each item is cut at its first colon: "2:10.5`100:9.8" gives the tiers 2 at 10.5 and 100 at 9.8.
// An item with only one side filled is kept, so ":8" becomes a tier with an empty minimum. The
// texts are not checked to be numbers.
std::vector<InspectedTier> priceTiersOf(std::string_view priceRanges) {
    std::vector<InspectedTier> result;
    for (const std::string& item : split(priceRanges, kTierSeparator)) {
        const std::size_t colon = item.find(':');
        // Without a colon, substr(0, npos) takes the whole item as the minimum and the price stays
        // empty; the npos test also keeps colon + 1 from wrapping round to 0.
        InspectedTier tier{item.substr(0, colon),
                           colon == std::string::npos ? std::string() : item.substr(colon + 1)};
        if (!tier.minimum.empty() || !tier.price.empty()) {
            result.push_back(std::move(tier));
        }
    }
    return result;
}

namespace {

std::vector<InspectedAttribute> attributesOf(std::string_view sentence) {
    std::vector<InspectedAttribute> attributes;
    for (const std::string& item : split(sentence, kAttributeEnd)) {
        const std::size_t colon = item.find(':');
        // An item needs a name before its colon, so "棉" and ":棉" are both dropped, while "材质:" is
        // kept with an empty value. Only the first colon separates, so later ones stay in the
        // value.
        if (colon == std::string::npos || colon == 0) {
            continue;
        }
        attributes.push_back({item.substr(0, colon), item.substr(colon + 1)});
    }
    return attributes;
}

bool someVariantWithoutPrice(const std::vector<SkuVariant>& variants) {
    // An item without variants takes the reference price itself, so a missing one counts as lacked
    // here too.
    if (variants.empty()) {
        return true;
    }
    for (const SkuVariant& variant : variants) {
        if (variant.price.empty()) {
            return true;
        }
    }
    return false;
}

// Reads the finished fields, so the page must be filled before this call. The order of the table
// is the order of the keys in both outputs. A key added here needs a row in kLabels as well, or
// the console shows the bare key.
std::vector<std::string> lackedValues(const PageInspection& page) {
    const std::pair<std::string_view, bool> checks[] = {
        {"title", page.title.empty()},
        {"category", page.sourceCatId.empty()},
        {"priceTiers", page.priceTiers.empty()},
        // Only a price that some variant, or the item without variants, would take.
        {"referencePrice", page.referencePrice.empty() && someVariantWithoutPrice(page.variants)},
        {"stock", page.stock.empty()},
        {"unit", page.unit.empty()},
        {"location", page.province.empty() || page.city.empty()},
        {"attributes", page.attributes.empty()},
        {"mainPictures", page.mainPictures.empty()},
        {"descriptionAddress", page.descriptionAddress.empty()},
        // The marked layout names no feature ids at all.
        {"features", page.layout != PageLayout::Marked && page.features.empty()},
    };
    std::vector<std::string> lacked;
    for (const auto& [key, missing] : checks) {
        if (missing) {
            lacked.emplace_back(key);
        }
    }
    return lacked;
}

struct ValueLabel {
    std::string_view key;
    std::string_view label;
};
constexpr ValueLabel kLabels[] = {
    {"title", "标题"},
    {"category", "1688类目"},
    {"categoryName", "类目名称"},
    {kCategoryTableHome, "类目表"},
    {"priceTiers", "价格区间"},
    {"referencePrice", "参考价"},
    {"stock", "库存"},
    {"unit", "单位"},
    {"location", "所在地"},
    {"attributes", "属性"},
    {"mainPictures", "主图"},
    {"descriptionAddress", "描述地址"},
    {"features", "1688属性ID"},
};

// An unknown key comes back unchanged, so the returned view may point into the caller's text and
// must not outlive it.
std::string_view labelOf(std::string_view key) {
    for (const ValueLabel& label : kLabels) {
        if (label.key == key) {
            return label.label;
        }
    }
    return key;
}

// "（取自 HOME）" for a value with a home, the Category table named by its label.
std::string homeNote(std::string_view home) {
    if (home.empty()) {
        return {};
    }
    const std::string_view label = labelOf(home);
    return "（取自" + std::string(label == home ? " " : "") + std::string(label) + "）";
}

void line(std::string& out, std::string_view key, std::string_view value,
          std::string_view home = {}) {
    out += labelOf(key);
    out += "：";
    out += value.empty() ? std::string_view("（无）") : value;
    out += homeNote(home);
    out += '\n';
}

// A variant without its own price shows the reference price with a mark, such as "红 / XL  价格
// 12.5（参考价）  库存 30". The mark tells the reader that the page gave this variant no price.
std::string variantText(const SkuVariant& variant, std::string_view referencePrice) {
    std::string text = variant.firstValue;
    if (!variant.secondValue.empty()) {
        text += " / " + variant.secondValue;
    }
    text += "  价格 ";
    text += variant.price.empty() ? std::string(referencePrice) + "（参考价）" : variant.price;
    text += "  库存 " + variant.stock;
    return text;
}

// Page text enters the JSON through this one helper, because the writer is set to emit UTF-8
// directly and the page's bytes need not be valid.
Json::Value text(std::string_view value) {
    return Json::Value(sanitizeUtf8(value));
}

Json::Value textArray(const std::vector<std::string>& values) {
    Json::Value array(Json::arrayValue);
    for (const std::string& value : values) {
        array.append(text(value));
    }
    return array;
}

// The values array has one entry or two, depending on the second value. An empty price stays empty
// here, unlike in variantText, so a script can tell a variant's own price from the reference
// price.
Json::Value variantJson(const SkuVariant& variant) {
    Json::Value values(Json::arrayValue);
    values.append(text(variant.firstValue));
    if (!variant.secondValue.empty()) {
        values.append(text(variant.secondValue));
    }
    Json::Value json(Json::objectValue);
    json["values"] = values;
    json["stock"] = text(variant.stock);
    json["price"] = text(variant.price);
    return json;
}

}  // namespace

std::string_view pageLayoutKey(PageLayout layout) {
    // There is no default case, so a compiler that checks enum switches can point out a layout
    // added later without a key.
    switch (layout) {
        case PageLayout::CurrentDesktop:
            return "current-desktop";
        case PageLayout::CurrentMobile:
            return "current-mobile";
        case PageLayout::Marked:
            break;
    }
    return "marked";
}

std::string_view pageLayoutName(PageLayout layout) {
    switch (layout) {
        case PageLayout::CurrentDesktop:
            return "数据版式（电脑）";
        case PageLayout::CurrentMobile:
            return "数据版式（手机）";
        case PageLayout::Marked:
            break;
    }
    return "标记版式";
}

PageInspection inspectPage(std::string_view page, const CategoryTableLookup& tableNameOf) {
    const DetailPageValues taobao = readDetailPage(page, PackageKind::Taobao);
    const DetailPageValues alibaba = readDetailPage(page, PackageKind::Alibaba);

    PageInspection inspection;
    // A page whose literal does not even open as an object is read as a marked page.
    inspection.layout =
        readCurrentPage(page, PackageKind::Taobao) ? layoutOf(page) : PageLayout::Marked;
    inspection.title = taobao.title;
    inspection.decodedTitle = decodeTitleEntities(taobao.title);
    inspection.sourceCatId = taobao.sourceCatId;
    inspection.categoryName =
        categoryNameOf(tableNameOf ? tableNameOf(taobao.sourceCatId) : std::string(), taobao);
    const PriceTiers tiers = buildPriceTiers(alibaba);
    inspection.priceTiers = priceTiersOf(tiers.priceRanges);
    inspection.singlePrice = tiers.isSkuTradeSupported == "1" && !inspection.priceTiers.empty();
    inspection.referencePrice = taobao.referencePrice;
    inspection.displayedPrice = alibaba.displayedPrice;
    inspection.stock = taobao.stock;
    inspection.unit = alibaba.unit;
    inspection.province = taobao.province;
    inspection.city = taobao.city;
    inspection.attributes = attributesOf(taobao.attributeSentence);
    inspection.variants = taobao.skuVariants;
    inspection.saleDimensions = alibaba.saleDimensions;
    inspection.mainPictures = taobao.mainPictureAddresses;
    inspection.variantPictures = taobao.colourPictures;
    inspection.descriptionAddress = taobao.descriptionAddress;
    inspection.features = alibaba.attributeFeatures;
    inspection.homes = alibaba.homes;
    inspection.lacked = lackedValues(inspection);
    return inspection;
}

bool isOfferPage(const PageInspection& inspection) {
    return !inspection.title.empty();
}

std::string inspectionText(const PageInspection& page) {
    std::string out;
    out += "页面版式：";
    out += pageLayoutName(page.layout);
    out += '\n';
    line(out, "title", page.decodedTitle, page.homes.title);
    line(out, "category", page.sourceCatId);
    line(out, "categoryName", page.categoryName.name, page.categoryName.home);
    std::string tiers;
    for (const InspectedTier& tier : page.priceTiers) {
        if (!tiers.empty()) {
            tiers += "；";
        }
        tiers += tier.minimum + page.unit + "起 " + tier.price;
    }
    if (page.singlePrice) {
        tiers += "（单一价格）";
    }
    line(out, "priceTiers", tiers, page.homes.priceTiers);
    line(out, "referencePrice", page.referencePrice);
    line(out, "stock", page.stock);
    line(out, "unit", page.unit);
    line(out, "location",
         page.province.empty() && page.city.empty() ? std::string()
                                                    : page.province + " " + page.city);
    out += "属性：" + std::to_string(page.attributes.size()) + "个" +
           homeNote(page.homes.attributes) + "\n";
    for (const InspectedAttribute& attribute : page.attributes) {
        out += "  " + attribute.name + "：" + attribute.value + "\n";
    }
    out += "销售属性：" + std::to_string(page.variants.size()) + "个SKU\n";
    for (const SkuVariant& variant : page.variants) {
        out += "  " + variantText(variant, page.referencePrice) + "\n";
    }
    out += "主图：" + std::to_string(page.mainPictures.size()) + "张\n";
    for (const std::string& address : page.mainPictures) {
        out += "  " + address + "\n";
    }
    out += "SKU图片：" + std::to_string(page.variantPictures.size()) + "张\n";
    for (const ColourPicture& picture : page.variantPictures) {
        out += "  " + picture.value + "  " + picture.address + "\n";
    }
    line(out, "descriptionAddress", page.descriptionAddress);
    out +=
        "1688属性ID：" + std::to_string(page.features.size() + page.saleDimensions.size()) + "个\n";
    for (const PageFeature& feature : page.features) {
        out += "  " + feature.name + "  " + feature.fid + "\n";
    }
    for (const SaleDimension& dimension : page.saleDimensions) {
        out += "  " + dimension.prop + "  " + dimension.fid + "（销售属性）\n";
    }
    std::string lacked;
    for (const std::string& key : page.lacked) {
        if (!lacked.empty()) {
            lacked += "、";
        }
        lacked += labelOf(key);
    }
    out += "页面缺少：" + (lacked.empty() ? std::string("无") : lacked) + "\n";
    return out;
}

std::string inspectionJson(const PageInspection& inspection) {
    Json::Value json(Json::objectValue);
    json["layout"] = text(pageLayoutKey(inspection.layout));
    json["title"] = text(inspection.title);
    json["decodedTitle"] = text(inspection.decodedTitle);
    json["category"] = text(inspection.sourceCatId);
    json["categoryName"]["name"] = text(inspection.categoryName.name);
    json["categoryName"]["from"] = text(inspection.categoryName.home);
    Json::Value tiers(Json::arrayValue);
    for (const InspectedTier& tier : inspection.priceTiers) {
        Json::Value item(Json::objectValue);
        item["minimum"] = text(tier.minimum);
        item["price"] = text(tier.price);
        tiers.append(item);
    }
    json["priceTiers"] = tiers;
    json["singlePrice"] = inspection.singlePrice;
    json["referencePrice"] = text(inspection.referencePrice);
    json["displayedPrice"] = text(inspection.displayedPrice);
    json["stock"] = text(inspection.stock);
    json["unit"] = text(inspection.unit);
    json["location"]["province"] = text(inspection.province);
    json["location"]["city"] = text(inspection.city);
    Json::Value attributes(Json::arrayValue);
    for (const InspectedAttribute& attribute : inspection.attributes) {
        Json::Value item(Json::objectValue);
        item["name"] = text(attribute.name);
        item["value"] = text(attribute.value);
        attributes.append(item);
    }
    json["attributes"] = attributes;
    Json::Value variants(Json::arrayValue);
    for (const SkuVariant& variant : inspection.variants) {
        variants.append(variantJson(variant));
    }
    json["variants"] = variants;
    Json::Value dimensions(Json::arrayValue);
    for (const SaleDimension& dimension : inspection.saleDimensions) {
        Json::Value item(Json::objectValue);
        item["name"] = text(dimension.prop);
        item["fid"] = text(dimension.fid);
        item["values"] = textArray(dimension.values);
        dimensions.append(item);
    }
    json["saleProperties"] = dimensions;
    json["mainPictures"] = textArray(inspection.mainPictures);
    Json::Value pictures(Json::arrayValue);
    for (const ColourPicture& picture : inspection.variantPictures) {
        Json::Value item(Json::objectValue);
        item["value"] = text(picture.value);
        item["address"] = text(picture.address);
        pictures.append(item);
    }
    json["variantPictures"] = pictures;
    json["descriptionAddress"] = text(inspection.descriptionAddress);
    Json::Value features(Json::arrayValue);
    for (const PageFeature& feature : inspection.features) {
        Json::Value item(Json::objectValue);
        item["name"] = text(feature.name);
        item["fid"] = text(feature.fid);
        features.append(item);
    }
    json["features"] = features;
    json["homes"]["title"] = text(inspection.homes.title);
    json["homes"]["priceTiers"] = text(inspection.homes.priceTiers);
    json["homes"]["attributes"] = text(inspection.homes.attributes);
    json["lacked"] = textArray(inspection.lacked);

    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, json);
}

}  // namespace quobix
