#include "harvest/price/sale_properties.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "harvest/price/price_adjustment.h"
#include "text/pattern.h"
#include "text/strings.h"

namespace quobix {
namespace {

constexpr std::string_view kKeySeparator = "&gt;";  // between a key's two values, as escaped

// The variant map's pieces that turn it into an array: a variant's end before the next key
// (`},"`) opens the next object with its specAttributes; the key's end before its fields
// (`":{"`) closes the specAttributes.
constexpr std::string_view kVariantBoundary = "},\"";
constexpr std::string_view kVariantObjectStart = "},{\"specAttributes\":{\"";
constexpr std::string_view kKeyEnd = "\":{\"";
constexpr std::string_view kKeyEndReplacement = "\"},\"";

// Replaces both pieces in one pass, left to right, the variant boundary first where both
// could start: the replacement of the first holds the second, which must stay as it is.
std::string rewriteVariantMap(std::string_view text) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::string_view rest = text.substr(pos);
        if (startsWith(rest, kVariantBoundary)) {
            out += kVariantObjectStart;
            pos += kVariantBoundary.size();
        } else if (startsWith(rest, kKeyEnd)) {
            out += kKeyEndReplacement;
            pos += kKeyEnd.size();
        } else {
            out += text[pos++];
        }
    }
    return out;
}

// The feature-list entries whose value holds `value`. The value goes into the pattern as it
// stands; one that does not compile finds nothing.
std::vector<Match> featureEntries(std::string_view featureList, std::string_view value) {
    std::string pattern = R"re("(\d*?)":"(|.[^,]*?))re";
    pattern += value;
    pattern += R"re(.*?")re";
    return patternSearch(featureList, pattern);
}

std::string featureId(const std::vector<Match>& entries, std::size_t index) {
    return index < entries.size() ? entries[index].group(1) : std::string();
}

std::string quotedPair(std::string_view id, std::string_view value) {
    return "\"" + std::string(id) + "\":\"" + std::string(value) + "\"";
}

// The page's id for a key's value: that of the dimension at the value's place in the key when
// it lists the value, else of the first dimension that does.
std::string dimensionId(std::span<const SaleDimension> dimensions, std::size_t place,
                        const std::string& value) {
    const auto lists = [&value](const SaleDimension& dimension) {
        return std::find(dimension.values.begin(), dimension.values.end(), value) !=
               dimension.values.end();
    };
    if (place < dimensions.size() && lists(dimensions[place])) {
        return dimensions[place].fid;
    }
    const auto found = std::find_if(dimensions.begin(), dimensions.end(), lists);
    return found == dimensions.end() ? std::string() : found->fid;
}

std::string orDimensionId(std::string id, std::span<const SaleDimension> dimensions,
                          std::size_t place, const std::string& value) {
    if (id.empty()) {
        return dimensionId(dimensions, place, value);
    }
    return id;
}

// Names one key's values by their feature ids, in place.
void nameKeyValues(std::string& text, const std::string& key, std::string_view featureList,
                   std::span<const SaleDimension> dimensions) {
    if (key.find(kKeySeparator) == std::string::npos) {
        const std::string id =
            orDimensionId(featureId(featureEntries(featureList, key), 0), dimensions, 0, key);
        text = replaceAll(text, "\"" + key + "\"", quotedPair(id, key));
        return;
    }
    const std::vector<std::string> values = split(key, kKeySeparator);
    const std::string& first = values[0];
    const std::string second = values.size() > 1 ? values[1] : std::string();

    const std::string firstId =
        orDimensionId(featureId(featureEntries(featureList, first), 0), dimensions, 0, first);
    // "&gt" without its ";": the ";" is left in front of the second value and marks it.
    text = replaceAll(text, "\"" + first + "&gt", quotedPair(firstId, first) + ",");

    // A second value also turns up inside longer values ("L" in "XL"); its own entry is then
    // the second one found.
    const std::vector<Match> entries = featureEntries(featureList, second);
    const std::string secondId =
        orDimensionId(featureId(entries, entries.size() >= 2 ? 1 : 0), dimensions, 1, second);
    text = replaceAll(text, ";" + second + "\"", quotedPair(secondId, second));
}

// The one read of the feature-definition page: the feature id of the pictured property.
std::string pictureFeatureId(std::string_view featureDefinitionPage, std::string_view property) {
    std::string pattern = R"re(fid&quot;:(\d*?),.[^\]]*?)re";
    pattern += property;
    const std::vector<Match> matches = patternSearch(featureDefinitionPage, pattern);
    return matches.empty() ? std::string() : matches.front().group(1);
}

// The page's variants were read with prices of their own (else they take the reference price).
bool variantsCarryPrices(const DetailPageValues& values) {
    return values.skuKeys == SkuKeys::TwoWithPrices || values.skuKeys == SkuKeys::OneWithPrices;
}

}  // namespace

std::vector<SkuVariant> pricedVariants(const DetailPageValues& values,
                                       const WizardOptions& wizard) {
    const bool pagePrices = variantsCarryPrices(values);
    const std::string referencePrice = adjustPrice(values.referencePrice, wizard);
    std::vector<SkuVariant> variants = values.skuVariants;
    for (SkuVariant& variant : variants) {
        variant.price = pagePrices ? adjustPrice(variant.price, wizard) : referencePrice;
    }
    return variants;
}

SkuListAndPrice buildSkuList(const DetailPageValues& values, const WizardOptions& wizard) {
    const bool twoValues =
        values.skuKeys == SkuKeys::TwoWithPrices || values.skuKeys == SkuKeys::Two;

    SkuListAndPrice result;
    result.price = adjustPrice(values.referencePrice, wizard);
    const bool pagePrices = variantsCarryPrices(values);
    const std::vector<SkuVariant> priced = pricedVariants(values, wizard);
    if (priced.empty()) {
        result.priceRefusal = adjustedPriceRefusal(values.referencePrice, result.price, wizard);
    }
    for (std::size_t index = 0; index < priced.size() && !result.priceRefusal; ++index) {
        const std::string& pagePrice =
            pagePrices ? values.skuVariants[index].price : values.referencePrice;
        result.priceRefusal = adjustedPriceRefusal(pagePrice, priced[index].price, wizard);
    }
    for (const SkuVariant& variant : priced) {
        std::string entry = variant.price + ":" + variant.stock + "::";
        if (twoValues) {
            entry += variant.secondValue + ";";
        }
        entry += variant.firstValue + ";";
        result.skuList.insert(0, entry);
        result.price = variant.price;
    }
    return result;
}

std::string buildSkuArray(std::string_view skuMap, std::string_view featureList,
                          std::span<const SaleDimension> dimensions) {
    if (skuMap.empty()) {
        return "[]";
    }
    std::string text = "},";
    text += replaceAll(skuMap, "canBookCount", "amountOnSale");
    text += "}";
    text = rewriteVariantMap(text);
    // The text opens with "}," (the one put in front, or the first object's start); it
    // becomes the array's opening bracket.
    text.replace(text.find("},"), 2, "[");
    text += "]";

    for (const Match& match : patternSearch(text, R"re(butes":{"(.*?)"})re")) {
        nameKeyValues(text, match.group(1), featureList, dimensions);
    }
    return text;
}

std::string buildSkuPictures(const DetailPageValues& values,
                             std::string_view featureDefinitionPage) {
    if (values.skuPictures.empty()) {
        return {};
    }
    std::string collected;
    for (const SkuPicture& picture : values.skuPictures) {
        collected.insert(0, "{" + quotedPair(picture.value, picture.address) + "},");
    }
    std::string fid = pictureFeatureId(featureDefinitionPage, values.skuPictureProperty);
    if (fid.empty()) {
        for (const SaleDimension& dimension : values.saleDimensions) {
            if (dimension.prop == values.skuPictureProperty) {
                fid = dimension.fid;
                break;
            }
        }
    }
    return "{\"" + fid + "\":[" + collected + "]}";
}

void skuListStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.kind != PackageKind::Taobao) {
        return;
    }
    SkuListAndPrice sku = buildSkuList(pageValuesOf(work, inputs.kind), inputs.wizard);
    if (sku.priceRefusal) {
        work.failure = std::move(sku.priceRefusal);
        return;
    }
    work.item.skuList = std::move(sku.skuList);
    work.item.price = std::move(sku.price);
}

void skuArrayStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.kind != PackageKind::Alibaba) {
        return;
    }
    const DetailPageValues& values = pageValuesOf(work, inputs.kind);
    work.item.skuArray =
        buildSkuArray(values.skuMap, work.item.productFeatureList, values.saleDimensions);
    work.item.skuPics = buildSkuPictures(values, work.featureDefinitionPage);
}

}  // namespace quobix
