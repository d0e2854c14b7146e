/*
 * Reads the raw values of an offer page into one DetailPageValues, picking the reader by what the
 * page carries. readDetailPage tries the object-literal reader first and falls back to
 * readMarkedPage, which cuts texts out between fixed markers and collects repeated entries with
 * patterns. The reads common to both kinds come first, helpers then read sale properties,
 * description and pictures, and the kind decides which remaining fields are filled. Nothing is
 * decoded or checked here: a missing marker shows only as an empty value, which the later stages
 * have to handle.
 */
#include "harvest/page/detail_page_reader.h"

#include <array>
#include <optional>
#include <utility>

#include "harvest/page/current_page_reader.h"
#include "text/pattern.h"
#include "text/text_between.h"
#include "text/utf8.h"

namespace quobix {
namespace {

// Markers are kept in their stored form: "#引号" stands for a double quote.
constexpr std::string_view kTitleLeft = "。这是";
constexpr std::string_view kTitleRight = "的详细页面。";
// In its stored form this is max":" on the page, and the value runs to the next double quote.
constexpr std::string_view kStockLeft = "max#引号:#引号";
constexpr std::string_view kStockRight = "#引号";
// The configuration keys are quoted on older pages ('catid':'305') and bare on later ones
// (catid:'305'); the quoted form is looked for first.
constexpr std::string_view kCatIdLeft = "catid':'";
// Neither form contains the other, because the quoted key has a quote before its colon; a search
// for one cannot hit the other by accident.
constexpr std::string_view kBareCatIdLeft = "catid:'";
constexpr std::string_view kCatIdRight = "'";
// This is also the tail of kTitleRight: title and attributes stand in one sentence, and the
// attributes begin where the title's marker ends.
constexpr std::string_view kAttributesLeft = "详细页面。";
constexpr std::string_view kAttributesRight = "。我们还为";

// Province and city are read from one text: province=广东;city=揭阳 followed by a double quote gives
// "广东" and "揭阳".
constexpr std::string_view kProvinceLeft = "province=";
constexpr std::string_view kProvinceRight = ";";
constexpr std::string_view kCityLeft = "city=";
constexpr std::string_view kCityRight = "#引号";

// The markers take the outermost brackets only. [[2, 10.00], [100, 9.50]], gives "2, 10.00], [100,
// 9.50", and buildPriceTiers splits at the brackets left inside.
constexpr std::string_view kPriceRangeLeft = "#引号priceRange#引号:[[";
constexpr std::string_view kPriceRangeRight = "]],";
// Only the minimum quantity and the price are captured; the end of the range is matched and
// dropped. A begin that is not made of digits makes the whole attribute fail to match.
constexpr std::string_view kDataRangePattern =
    R"re(data-range='{"begin":"(\d*?)","end":".*?","price":"(.*?)"}'>)re";
constexpr std::string_view kSingleMinimumLeft = "&ge;";
constexpr std::string_view kSingleMinimumRight = "</span>";
// The page breaks the line between the two spans and indents by exactly four spaces.
constexpr std::string_view kSinglePriceLeft = "&yen;</span>\r\n    <span class=#引号value#引号>";
constexpr std::string_view kSinglePriceRight = "</span>";
constexpr std::string_view kUnitLeft = "unit':'";
constexpr std::string_view kBareUnitLeft = "unit:'";
constexpr std::string_view kUnitRight = "'";
constexpr std::string_view kDisplayedPriceLeft = "<td class=#引号de-value#引号>&yen;";
constexpr std::string_view kDisplayedPriceRight = "</td>";

// The variant map, read four ways in turn: two-value keys (the escaped ">" between the
// values) with and without prices, then one-value keys with and without prices.
struct SkuReading {
    // Tells skuVariantOf how the groups of the pattern are laid out, so the two must be changed
    // together.
    SkuKeys keys;
    std::string_view pattern;
};
// The order carries meaning. A one-value pattern would accept "红&gt;M" as a single value, so
// two-value keys are tried first; a pattern without prices also matches priced variants and would
// drop their prices, so the priced one precedes it. The empty group in the second pattern holds
// the place of the price as group 4.
constexpr std::array<SkuReading, 4> kSkuReadings{{
    {SkuKeys::TwoWithPrices,
     R"re("(.[^"]*?)&gt;(.*?)":{.*?canBookCount":(.*?),.*?discountPrice":"(.*?)",)re"},
    {SkuKeys::Two, R"re("(.[^"]*?)&gt;(.*?)":{.*?canBookCount":(.*?),().*?})re"},
    {SkuKeys::OneWithPrices,
     R"re("(.[^"]*?)":{[^{]*?canBookCount":([^{]*?),[^{]*?discountPrice":"(.*?)".*?})re"},
    {SkuKeys::One, R"re("(.[^"]*?)":{"canBookCount":(.*?),.*?})re"},
}};
// Variant objects of one-value keys that open with another field than canBookCount and
// carry no price (the specId marks a variant object): read as the last reading's are, at the
// reference price, and only when none of the four readings finds anything.
constexpr std::string_view kLooseOneValuePattern =
    R"re("([^"]+)":{(?=[^{}]*?"specId":)[^{}]*?"canBookCount":([^,}]*)[^{}]*})re";
constexpr std::string_view kKeySeparator = "&gt;";

constexpr std::string_view kReferencePriceLeft = "refPrice':'";
constexpr std::string_view kBareReferencePriceLeft = "refPrice:'";
constexpr std::string_view kReferencePriceRight = "'";

constexpr std::string_view kSkuMapLeft = "skuMap#引号:{";
constexpr std::string_view kBareSkuMapLeft = "skuMap:{";
// The value stops at the first }} and loses both braces, so the last variant's object arrives
// without its closing brace.
constexpr std::string_view kSkuMapRight = "}}";
constexpr std::string_view kSkuPicturePattern = R"re((img.*?)","name":"(.*?)"})re";
// A property that stands before the first picture is passed over: the name is taken from the first
// prop after an imageUrl.
constexpr std::string_view kSkuPicturePropertyPattern = R"re(imageUrl.*?prop":"(.*?)")re";

// The value after the quoted key, else after the bare one.
std::string configurationValue(std::string_view page, std::string_view quotedLeft,
                               std::string_view bareLeft, std::string_view right) {
    // An empty quoted value counts as missing, so the bare key is still tried; when both have a
    // value, the quoted one wins.
    std::string value = textBetween(page, quotedLeft, right);
    return value.empty() ? textBetween(page, bareLeft, right) : value;
}

// The stock may be the last member of its object here, while the four readings need a comma after
// it: "红":{"specId":"a1","canBookCount":12} gives "红" with stock "12". The specId must stand in
// the same object, since the pattern does not cross a brace.
std::vector<SkuVariant> looseOneValueVariants(std::string_view page) {
    std::vector<SkuVariant> variants;
    for (const Match& match : patternSearch(page, kLooseOneValuePattern)) {
        // A two-value key would end up whole in firstValue, so it is left out.
        if (match.group(1).find(kKeySeparator) == std::string::npos) {
            variants.push_back({match.group(1), {}, match.group(2), {}});
        }
    }
    return variants;
}

// One-value patterns have no group for a second value, which moves the stock from group 3 to group
// 2.
SkuVariant skuVariantOf(const Match& match, SkuKeys keys) {
    if (keys == SkuKeys::TwoWithPrices || keys == SkuKeys::Two) {
        return {match.group(1), match.group(2), match.group(3), match.group(4)};
    }
    return {match.group(1), {}, match.group(2), match.group(3)};
}

void readSaleProperties(std::string_view page, PackageKind kind, DetailPageValues& values) {
    if (kind == PackageKind::Taobao) {
        for (const SkuReading& reading : kSkuReadings) {
            const std::vector<Match> matches = patternSearch(page, reading.pattern);
            if (matches.empty()) {
                continue;
            }
            values.skuKeys = reading.keys;
            for (const Match& match : matches) {
                values.skuVariants.push_back(skuVariantOf(match, reading.keys));
            }
            break;
        }
        // The loop sets skuKeys only when a reading matched, so None means that all four found
        // nothing. Variants found here are recorded as One, the kind without prices of their own.
        if (values.skuKeys == SkuKeys::None) {
            values.skuVariants = looseOneValueVariants(page);
            if (!values.skuVariants.empty()) {
                values.skuKeys = SkuKeys::One;
            }
        }
        values.referencePrice = configurationValue(page, kReferencePriceLeft,
                                                   kBareReferencePriceLeft, kReferencePriceRight);
        return;
    }
    // For this kind the map is kept as text and not split into variants; skuKeys stays None and
    // skuVariants empty.
    values.skuMap = configurationValue(page, kSkuMapLeft, kBareSkuMapLeft, kSkuMapRight);
    for (const Match& match : patternSearch(page, kSkuPicturePattern)) {
        values.skuPictures.push_back({match.group(1), match.group(2)});
    }
    const std::vector<Match> property = patternSearch(page, kSkuPicturePropertyPattern);
    if (!property.empty()) {
        values.skuPictureProperty = property.front().group(1);
    }
}

constexpr std::string_view kDescriptionAddressLeft = "data-tfs-url=#引号";
constexpr std::string_view kDescriptionAddressRight = "#引号";

void readDescription(std::string_view page, DetailPageValues& values) {
    values.descriptionAddress =
        textBetween(page, kDescriptionAddressLeft, kDescriptionAddressRight);
}

// The address is captured whole here, unlike in kSkuPicturePattern, which starts at "img" and
// leaves out what precedes it.
constexpr std::string_view kColourPicturePattern = R"re({"imageUrl":"(.*?)","name":"(.*?)"})re";
constexpr std::string_view kMainPicturePattern = R"re(original":"(.*?)"}'>)re";

void readPictures(std::string_view page, PackageKind kind, DetailPageValues& values) {
    if (kind == PackageKind::Taobao) {
        for (const Match& match : patternSearch(page, kColourPicturePattern)) {
            values.colourPictures.push_back({match.group(1), match.group(2)});
        }
    }
    // Repeated addresses are kept as they come, in page order.
    for (const Match& match : patternSearch(page, kMainPicturePattern)) {
        values.mainPictureAddresses.push_back(match.group(1));
    }
}

}  // namespace

DetailPageValues readDetailPage(std::string_view page, PackageKind kind) {
    // A literal that breaks off still gives values, with dataCutOff set, so such a page does not
    // fall through to the marked reader.
    std::optional<DetailPageValues> current = readCurrentPage(page, kind);
    return current ? std::move(*current) : readMarkedPage(page, kind);
}

DetailPageValues readMarkedPage(std::string_view page, PackageKind kind) {
    DetailPageValues values;
    // The cut falls between characters: a title of three-byte characters ends after 666 of them,
    // at 1998 bytes.
    values.title =
        std::string(utf8Prefix(textBetween(page, kTitleLeft, kTitleRight), kMaxTitleBytes));
    values.stock = textBetween(page, kStockLeft, kStockRight);
    values.sourceCatId = configurationValue(page, kCatIdLeft, kBareCatIdLeft, kCatIdRight);
    values.attributeSentence = textBetween(page, kAttributesLeft, kAttributesRight);
    readSaleProperties(page, kind, values);
    readDescription(page, values);
    readPictures(page, kind, values);

    // The fields below belong to the other kind and stay empty for this one.
    if (kind == PackageKind::Taobao) {
        values.province = textBetween(page, kProvinceLeft, kProvinceRight);
        values.city = textBetween(page, kCityLeft, kCityRight);
        return values;
    }

    // All three price sources are read whether or not an earlier one gave something;
    // buildPriceTiers chooses between them by testing for empty values.
    values.priceRange = textBetween(page, kPriceRangeLeft, kPriceRangeRight);
    for (const Match& match : patternSearch(page, kDataRangePattern)) {
        values.dataRanges.push_back({match.group(1), match.group(2)});
    }
    values.singleMinimum = textBetween(page, kSingleMinimumLeft, kSingleMinimumRight);
    values.singlePrice = textBetween(page, kSinglePriceLeft, kSinglePriceRight);
    values.unit = configurationValue(page, kUnitLeft, kBareUnitLeft, kUnitRight);
    values.displayedPrice = textBetween(page, kDisplayedPriceLeft, kDisplayedPriceRight);
    return values;
}

}  // namespace quobix
