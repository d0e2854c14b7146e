#include "harvest/price/sale_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "harvest/page/detail_page_reader.h"
#include "price_adjustment_options.h"

namespace quobix {
namespace {

WizardOptions noAdjustment() {
    return {};
}

using test::priceAdjustment;

// A page in the layout of the marketplace's offer pages: the reference price in the page
// configuration, the variant map in the page data.
std::string offerPage(const std::string& skuMap, const std::string& referencePrice) {
    std::string page = "<script>var iDetailConfig = {'catid':'1031918'";
    if (!referencePrice.empty()) {
        page += ",'refPrice':'" + referencePrice + "'";
    }
    page += "};\nvar iDetailData = {\"sku\":{";
    if (!skuMap.empty()) {
        page += "\"skuMap\":{" + skuMap + "},";
    }
    page += "\"max\":\"200\"}};</script>";
    return page;
}

TEST(SkuList, EachReadingOfTheVariantMap) {
    struct Case {
        std::string name;
        std::string skuMap;
        std::string referencePrice;
        WizardOptions wizard;
        SkuKeys keys;
        std::string skuList;
        std::string price;
    };
    const std::string twoWithPrices =
        R"("红色&gt;XL":{"canBookCount":100,"discountPrice":"10.40","saleCount":0},)"
        R"("蓝色&gt;M":{"canBookCount":7,"discountPrice":"10.45","saleCount":2})";
    const std::string twoWithoutPrices = R"("红色&gt;XL":{"canBookCount":100,"saleCount":0},)"
                                         R"("蓝色&gt;M":{"canBookCount":7,"saleCount":2})";
    const std::string oneWithPrices =
        R"("A":{"canBookCount":1,"discountPrice":"12.50","saleCount":0},)"
        R"("B":{"canBookCount":2,"discountPrice":"13.00","saleCount":0},)"
        R"("C":{"canBookCount":3,"discountPrice":"14.00","saleCount":0})";
    const std::string oneWithoutPrices =
        R"("A":{"canBookCount":1,"saleCount":0},"B":{"canBookCount":2,"saleCount":0})";
    const WizardOptions yuan = priceAdjustment(PriceOperation::Multiply, 1.2, PriceRounding::Yuan);
    const WizardOptions cents = priceAdjustment(PriceOperation::Multiply, 1.2);

    const Case cases[] = {
        // Two values, second first; the item takes the last variant's price.
        {"two values with prices", twoWithPrices, "9.00", noAdjustment(), SkuKeys::TwoWithPrices,
         "10.45:7::M;蓝色;10.40:100::XL;红色;", "10.45"},
        {"two values, whole yuan", twoWithPrices, "9.00", yuan, SkuKeys::TwoWithPrices,
         "13:7::M;蓝色;12:100::XL;红色;", "13"},
        {"two values, cents", twoWithPrices, "9.00", cents, SkuKeys::TwoWithPrices,
         "12.54:7::M;蓝色;12.48:100::XL;红色;", "12.54"},
        // No discountPrice: every variant and the item take the reference price.
        {"two values without prices", twoWithoutPrices, "12.50", noAdjustment(), SkuKeys::Two,
         "12.50:7::M;蓝色;12.50:100::XL;红色;", "12.50"},
        {"two values without prices, adjusted", twoWithoutPrices, "10.45", yuan, SkuKeys::Two,
         "13:7::M;蓝色;13:100::XL;红色;", "13"},
        // One value per key; A, B, C on the page give C, B, A.
        {"one value with prices", oneWithPrices, "9.00", noAdjustment(), SkuKeys::OneWithPrices,
         "14.00:3::C;13.00:2::B;12.50:1::A;", "14.00"},
        {"one value without prices", oneWithoutPrices, "8.8", noAdjustment(), SkuKeys::One,
         "8.8:2::B;8.8:1::A;", "8.8"},
        // No variants: the reference price, 0 before the adjustment when it is missing.
        {"no variants", "", "12.50", noAdjustment(), SkuKeys::None, "", "12.50"},
        {"no variants, no reference price", "", "", noAdjustment(), SkuKeys::None, "", ""},
        {"no variants, 加 5", "", "", priceAdjustment(PriceOperation::Add, 5), SkuKeys::None, "",
         "5"},
    };
    for (const Case& c : cases) {
        const DetailPageValues values =
            readDetailPage(offerPage(c.skuMap, c.referencePrice), PackageKind::Taobao);
        EXPECT_EQ(values.skuKeys, c.keys) << c.name;
        const SkuListAndPrice sku = buildSkuList(values, c.wizard);
        EXPECT_EQ(sku.skuList, c.skuList) << c.name;
        EXPECT_EQ(sku.price, c.price) << c.name;
    }
}

TEST(SkuList, TheAlibabaKindReadsNoVariantsAndNoReferencePrice) {
    const std::string page = offerPage(R"("A":{"canBookCount":1,"saleCount":0})", "9.00");
    const DetailPageValues values = readDetailPage(page, PackageKind::Alibaba);
    EXPECT_EQ(values.skuKeys, SkuKeys::None);
    EXPECT_TRUE(values.skuVariants.empty());
    EXPECT_EQ(values.referencePrice, "");
    EXPECT_EQ(values.skuMap, R"("A":{"canBookCount":1,"saleCount":0)");
}

// The feature list as productFeatureList holds it after the 1688 feature matching.
constexpr std::string_view kFeatureList = R"({"3216":"红色","3217":"蓝色","450":"XL","451":"L",)"
                                          R"("4341":"1,,12.5","1459":"双","8021":"12.50"})";

TEST(SkuArray, TwoValueKeysNamedByTheirFeatureIds) {
    const std::string skuMap = R"("红色&gt;XL":{"canBookCount":100,"discountPrice":"12.5"},)"
                               R"("蓝色&gt;XL":{"canBookCount":60,"discountPrice":"12.5"},)"
                               R"("红色&gt;L":{"canBookCount":5,"discountPrice":"12.5")";
    // "L" is found inside "XL" first; its own entry is the second one.
    EXPECT_EQ(buildSkuArray(skuMap, kFeatureList),
              R"([{"specAttributes":{"3216":"红色","450":"XL"},)"
              R"("amountOnSale":100,"discountPrice":"12.5"},)"
              R"({"specAttributes":{"3217":"蓝色","450":"XL"},)"
              R"("amountOnSale":60,"discountPrice":"12.5"},)"
              R"({"specAttributes":{"3216":"红色","451":"L"},)"
              R"("amountOnSale":5,"discountPrice":"12.5"}])");
}

TEST(SkuArray, OneValueKeysAndValuesWithoutAnId) {
    EXPECT_EQ(buildSkuArray(R"("蓝色":{"canBookCount":3},"绿色":{"canBookCount":4)", kFeatureList),
              R"([{"specAttributes":{"3217":"蓝色"},"amountOnSale":3},)"
              R"({"specAttributes":{"":"绿色"},"amountOnSale":4}])");
    // Values go into the lookup pattern as they stand: one that does not compile finds no id.
    EXPECT_EQ(buildSkuArray(R"("红(色":{"canBookCount":3)", kFeatureList),
              R"([{"specAttributes":{"":"红(色"},"amountOnSale":3}])");
}

TEST(SkuArray, PlaceholderLikeTextInAValueStays) {
    EXPECT_EQ(buildSkuArray(R"("#1#款&gt;#2#":{"canBookCount":3)", ""),
              R"([{"specAttributes":{"":"#1#款","":"#2#"},"amountOnSale":3}])");
}

TEST(SkuArray, NoVariantMapIsAnEmptyArray) {
    EXPECT_EQ(buildSkuArray("", kFeatureList), "[]");
}

TEST(SkuPictures, LastPicturedValueFirstUnderThePropertysFeatureId) {
    DetailPageValues values;
    values.skuPictures = {{"img/ibank/red.jpg", "红色"}, {"img/ibank/blue.jpg", "蓝色"}};
    values.skuPictureProperty = "颜色";
    // Each feature's options close with "]", which keeps a property's name from being read
    // with an earlier feature's id.
    const std::string formPage =
        "{&quot;fid&quot;:287,&quot;name&quot;:&quot;材质&quot;,&quot;options&quot;:[]},"
        "{&quot;fid&quot;:3216,&quot;name&quot;:&quot;颜色&quot;,&quot;options&quot;:[]}";
    const std::string entries = R"({"蓝色":"img/ibank/blue.jpg"},{"红色":"img/ibank/red.jpg"},)";
    EXPECT_EQ(buildSkuPictures(values, formPage), R"({"3216":[)" + entries + "]}");
    // No feature-definition page yet: the id is empty.
    EXPECT_EQ(buildSkuPictures(values, ""), R"({"":[)" + entries + "]}");

    values.skuPictures.clear();
    EXPECT_EQ(buildSkuPictures(values, formPage), "");
}

}  // namespace
}  // namespace quobix
