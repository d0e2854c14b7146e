// The current offer page (the window.context and mobile data objects) read into the values
// the marked page gives, the marked page's later variants, and pages that break the reader.

#include "harvest/page/current_page_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/page/detail_page.h"
#include "harvest/page/detail_page_reader.h"
#include "harvest/price/sale_properties.h"
#include "support/fake_marketplace.h"
#include "support/offer_pages.h"
#include "text/encoding.h"

namespace quobix {
namespace {

// Flattens variants into first|second|stock|price so that a whole list compares in one line. An
// empty field leaves its bars standing: 红||1| has no second value and no price.
std::vector<std::string> texts(const std::vector<SkuVariant>& variants) {
    std::vector<std::string> result;
    for (const SkuVariant& v : variants) {
        result.push_back(v.firstValue + "|" + v.secondValue + "|" + v.stock + "|" + v.price);
    }
    return result;
}

TEST(CurrentPageReader, DesktopPageGivesTheMarkedPagesValues) {
    // One page is read for both package kinds, because each kind fills its own set of fields. The
    // checks for emptiness matter as much as the values: skuMap and unit stay empty for Taobao,
    // colourPictures and province for Alibaba.
    const std::string page = test::detailFixture("current_offer.html");

    const DetailPageValues taobao = readDetailPage(page, PackageKind::Taobao);
    EXPECT_EQ(taobao.title, "星河纯棉圆领卫衣");
    EXPECT_EQ(taobao.stock, "30");
    EXPECT_EQ(taobao.sourceCatId, "1031918");
    // Two commas with different jobs: the full-width one ends an attribute, the plain one parts
    // the values inside it, as in 颜色:红色,天蓝，.
    EXPECT_EQ(taobao.attributeSentence,
              "品牌:星河，型号:XH-01，颜色:红色,天蓝，尺码:M,XL，适用季节:其他，");
    EXPECT_EQ(taobao.province, "浙江");
    EXPECT_EQ(taobao.city, "义乌");
    EXPECT_EQ(taobao.skuKeys, SkuKeys::TwoWithPrices);
    EXPECT_EQ(texts(taobao.skuVariants),
              (std::vector<std::string>{"红色|M|10|9.90", "天蓝|XL|20|11.00"}));
    EXPECT_EQ(taobao.referencePrice, "9.90");
    ASSERT_EQ(taobao.colourPictures.size(), 2U);
    EXPECT_EQ(taobao.colourPictures[1].address, "http://market.test/img/ibank/blue.jpg");
    EXPECT_EQ(taobao.colourPictures[1].value, "天蓝");
    EXPECT_EQ(taobao.mainPictureAddresses,
              (std::vector<std::string>{"http://market.test/pic/main1.jpg",
                                        "http://market.test/pic/main2.jpg",
                                        "http://market.test/pic/main3.jpg"}));
    EXPECT_EQ(taobao.descriptionAddress, "http://market.test/desc/offer.js");
    EXPECT_TRUE(taobao.descriptionMayBeHtml);
    EXPECT_TRUE(taobao.skuMap.empty());
    EXPECT_TRUE(taobao.unit.empty());

    const DetailPageValues alibaba = readDetailPage(page, PackageKind::Alibaba);
    EXPECT_EQ(alibaba.unit, "件");
    EXPECT_EQ(alibaba.displayedPrice, "9.90");
    ASSERT_EQ(alibaba.dataRanges.size(), 2U);
    EXPECT_EQ(alibaba.dataRanges[1].begin, "10");
    EXPECT_EQ(alibaba.dataRanges[1].price, "8.80");
    // Compared as exact text, so key order counts. The map comes without outer braces, and the two
    // values of a key are joined by the entity &gt; and not by a bare sign.
    EXPECT_EQ(alibaba.skuMap,
              R"("红色&gt;M":{"canBookCount":10,"discountPrice":"9.90","price":"9.90",)"
              R"("saleCount":0,"skuId":5931007583129,"specId":"8f2e1c","specAttrs":"红色&gt;M"},)"
              R"("天蓝&gt;XL":{"canBookCount":20,"discountPrice":"11.00","price":"11.00",)"
              R"("saleCount":0,"skuId":5931007583130,"specId":"9a7b3d","specAttrs":"天蓝&gt;XL")");
    ASSERT_EQ(alibaba.skuPictures.size(), 2U);
    // Relative here, while the Taobao reading of the same page gives colour pictures with the host
    // in front.
    EXPECT_EQ(alibaba.skuPictures[0].address, "img/ibank/red.jpg");
    EXPECT_EQ(alibaba.skuPictureProperty, "颜色");
    ASSERT_EQ(alibaba.saleDimensions.size(), 2U);
    EXPECT_EQ(alibaba.saleDimensions[1].fid, "450");
    EXPECT_EQ(alibaba.saleDimensions[1].values, (std::vector<std::string>{"M", "XL"}));
    ASSERT_EQ(alibaba.attributeFeatures.size(), 5U);
    EXPECT_EQ(alibaba.attributeFeatures[0].name, "品牌");
    EXPECT_EQ(alibaba.attributeFeatures[0].fid, "2176");
    EXPECT_TRUE(alibaba.colourPictures.empty());
    EXPECT_TRUE(alibaba.province.empty());

    // The 商机助理 rows built from them: tiers, and the variants named by the page's ids
    // when the feature list names none.
    ItemRecord item;
    extractBasicValues(alibaba, PackageKind::Alibaba, item);
    // Each tier is begin:price, and a backtick parts the tiers.
    EXPECT_EQ(item.priceRanges, "1:9.90`10:8.80");
    EXPECT_EQ(item.isSkuTradeSupported, "0");
    // An empty feature object names no property ids, so 3216 and 450 have to come from the page's
    // own sale dimensions.
    const std::string skuArray = buildSkuArray(alibaba.skuMap, "{}", alibaba.saleDimensions);
    EXPECT_NE(skuArray.find(R"({"3216":"红色","450":"M"})"), std::string::npos) << skuArray;
    // An exact text match: the last picture comes first, and a comma follows each entry, the final
    // one included.
    EXPECT_EQ(buildSkuPictures(alibaba, ""),
              R"({"3216":[{"天蓝":"img/ibank/blue.jpg"},{"红色":"img/ibank/red.jpg"},]})");
}

TEST(CurrentPageReader, MobilePageWithOneDimensionAndNoTiers) {
    const std::string page = test::detailFixture("current_mobile.html");
    const DetailPageValues taobao = readDetailPage(page, PackageKind::Taobao);
    // The title as the meta sentence escapes it; its entities decode as usual.
    EXPECT_EQ(taobao.title, "户外折叠椅 5&quot;寸靠背");
    ItemRecord item;
    // This record is filled again from the Alibaba reading further down, so the title has to be
    // checked before that second call.
    extractBasicValues(taobao, PackageKind::Taobao, item);
    EXPECT_EQ(item.title, "户外折叠椅 5\"寸靠背");
    EXPECT_EQ(taobao.stock, "860");
    EXPECT_EQ(taobao.sourceCatId, "1046716");
    // Keys with a quote or a backslash as the marked page's script writes them.
    EXPECT_EQ(taobao.skuKeys, SkuKeys::OneWithPrices);
    // The backslashes belong to the values: variants keep the escaped spelling 5\"寸, which lets
    // the key go back between JSON quotes unchanged.
    EXPECT_EQ(
        texts(taobao.skuVariants),
        (std::vector<std::string>{R"(5\"寸||300|35.00)", R"(A\\B||60|38.50)", "蓝色||500|39"}));
    EXPECT_EQ(taobao.referencePrice, "");  // no currentPrices
    EXPECT_EQ(taobao.province, "上海");
    EXPECT_EQ(taobao.city, "上海");
    EXPECT_EQ(taobao.mainPictureAddresses.size(), 2U);  // images[].fullPathImageURI
    EXPECT_TRUE(taobao.colourPictures.empty());

    const DetailPageValues alibaba = readDetailPage(page, PackageKind::Alibaba);
    EXPECT_EQ(alibaba.unit, "把");
    EXPECT_TRUE(alibaba.dataRanges.empty());
    extractBasicValues(alibaba, PackageKind::Alibaba, item);
    // Without tiers a lone colon remains, not an empty string, and isSkuTradeSupported is 1 where
    // the page with two tiers gave 0.
    EXPECT_EQ(item.priceRanges, ":");
    EXPECT_EQ(item.isSkuTradeSupported, "1");
    // The SKU array stays valid JSON around the escaped keys.
    EXPECT_NE(buildSkuArray(alibaba.skuMap, "{}", alibaba.saleDimensions)
                  .find(R"({"specAttributes":{"100000729":"A\\B"},"amountOnSale":"60")"),
              std::string::npos);
}

TEST(CurrentPageReader, TitlePriceAndAttributesFromTheirOtherHomes) {
    const std::string page = test::detailFixture("current_components.html");
    const DetailPageValues taobao = readDetailPage(page, PackageKind::Taobao);
    EXPECT_EQ(taobao.title, "新疆和田大枣 干枣 500g袋装");
    EXPECT_EQ(taobao.referencePrice, "8.70");
    // Decisive attributes first; a name once, its decisive values; values HTML-escaped.
    EXPECT_EQ(taobao.attributeSentence,
              "产地:新疆，净含量:500g，包装方式:袋装,盒装，品牌:枣&amp;果，");
    EXPECT_EQ(taobao.sourceCatId, "125068008");
    EXPECT_EQ(taobao.categoryName, "干枣");
    EXPECT_EQ(taobao.homes.title, "productTitle.fields.title");
    EXPECT_EQ(taobao.homes.priceTiers, "mainPrice.fields.finalPriceModel");
    EXPECT_EQ(taobao.homes.attributes, "CpvEnhance");
    EXPECT_EQ(taobao.homes.categoryName, "leafCategoryName");
    ItemRecord item;
    extractBasicValues(taobao, PackageKind::Taobao, item);
    EXPECT_EQ(item.attributeList, "产地:新疆;净含量:500g;包装方式:袋装;包装方式:盒装;品牌:枣&果;");

    const DetailPageValues alibaba = readDetailPage(page, PackageKind::Alibaba);
    ASSERT_EQ(alibaba.dataRanges.size(), 1U);
    EXPECT_EQ(alibaba.dataRanges[0].begin, "2");
    EXPECT_EQ(alibaba.dataRanges[0].price, "8.70");
    EXPECT_EQ(alibaba.displayedPrice, "8.70");
    extractBasicValues(alibaba, PackageKind::Alibaba, item);
    EXPECT_EQ(item.priceRanges, "2:8.70");
    EXPECT_EQ(item.isSkuTradeSupported, "0");
}

TEST(CurrentPageReader, TheFirstHomeOfEachValueWins) {
    const auto pageOf = [](const std::string& data) {
        return "<script>window.__INIT_DATA = {\"data\":{" + data + "}};</script>";
    };
    const std::string productTitle = R"("productTitle":{"fields":{"title":"组件标题"}})";
    const std::string mainPrice =
        R"("mainPrice":{"fields":{"finalPriceModel":{"tradeWithoutPromotion":)"
        R"({"offerMinPrice":"5.00","offerMaxPrice":"7.00","offerBeginAmount":3}}}})";
    const std::string cpv =
        R"("CpvEnhance":{"decisionCpv":[{"name":"材质","values":["棉"]}],"normalCpv":[]})";
    struct Case {
        std::string data;
        std::string title, titleHome;
        std::string price, priceHome;
        std::string attributes, attributesHome;
    };
    const std::vector<Case> cases{
        {R"("offerTitle":"主标题","subject":"副标题",)" + productTitle, "主标题", "offerTitle", "",
         "", "", ""},
        {R"("subject":"副标题",)" + productTitle, "副标题", "subject", "", "", "", ""},
        {R"("currentPrices":[{"beginAmount":1,"price":"4.00"}],)" + mainPrice, "", "", "4.00",
         "currentPrices", "", ""},
        // An empty tier list is no price home; the lowest price, else the highest.
        {R"("currentPrices":[],)" + mainPrice, "", "", "5.00", "mainPrice.fields.finalPriceModel",
         "", ""},
        {R"("mainPrice":{"fields":{"finalPriceModel":{"tradeWithoutPromotion":)"
         R"({"offerMaxPrice":"7.00"}}}})",
         "", "", "7.00", "mainPrice.fields.finalPriceModel", "", ""},
        {R"("featureAttributes":[{"name":"颜色","values":["红"]}],)" + cpv, "", "", "", "",
         "颜色:红，", "featureAttributes"},
        {R"("featureAttributes":[],)" + cpv, "", "", "", "", "材质:棉，", "CpvEnhance"},
        // A title or price component that holds nothing of its kind gives nothing.
        {R"("productTitle":{"title":"不在 fields 里"},"mainPrice":{"fields":{}})", "", "", "", "",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const DetailPageValues values = readDetailPage(pageOf(c.data), PackageKind::Taobao);
        EXPECT_EQ(values.title, c.title);
        EXPECT_EQ(values.homes.title, c.titleHome);
        EXPECT_EQ(values.referencePrice, c.price);
        EXPECT_EQ(values.homes.priceTiers, c.priceHome);
        EXPECT_EQ(values.attributeSentence, c.attributes);
        EXPECT_EQ(values.homes.attributes, c.attributesHome);
    }
}

TEST(CurrentPageReader, VariantsWithoutPricesTakeTheReferencePrice) {
    const std::string page =
        R"(<script>window.context = {"data":{"offerTitle":"杯","currentPrices":[{"beginAmount":2,)"
        R"("price":"5.5"}],"skuInfoMap":{"红":{"canBookCount":1,"price":"6"},"蓝":{"canBookCount":2}},)"
        R"("featureAttributes":[{"name":"材质","value":"陶瓷"},{"name":"","value":"x"},"bad",)"
        R"({"name":"容量","values":[]}]}};</script>)";
    const DetailPageValues values = readDetailPage(page, PackageKind::Taobao);
    // One variant without a price is enough to treat the whole map as having none. 红 has a price
    // of 6, yet its price field is left empty like that of 蓝, and 5.5 is kept as the reference
    // price.
    EXPECT_EQ(values.skuKeys, SkuKeys::One);
    EXPECT_EQ(texts(values.skuVariants), (std::vector<std::string>{"红||1|", "蓝||2|"}));
    EXPECT_EQ(values.referencePrice, "5.5");
    // An entry with an empty name and an entry that is not an object are left out, while 容量 with
    // an empty value list stays as a name with nothing after its colon.
    EXPECT_EQ(values.attributeSentence, "材质:陶瓷，容量:，");
}

TEST(CurrentPageReader, SplitsTheLocation) {
    struct Case {
        std::string location;
        std::string province;
        std::string city;
    };
    // A city that ranks as a province fills both fields, and its district is dropped: 重庆市万州区 gives
    // 重庆 twice. The endings 省 and 市 go, 广西壮族自治区 shortens to 广西, but an autonomous prefecture keeps
    // its full name. A place that fits none of these gives two empty strings.
    const std::vector<Case> cases{
        {"广东省揭阳市", "广东", "揭阳"},
        {"广东省揭阳市榕城区", "广东", "揭阳"},
        {"广西壮族自治区南宁市", "广西", "南宁"},
        {"内蒙古自治区呼和浩特市", "内蒙古", "呼和浩特"},
        {"吉林省延边朝鲜族自治州", "吉林", "延边朝鲜族自治州"},
        {"北京市", "北京", "北京"},
        {"重庆市万州区", "重庆", "重庆"},
        {"浙江 金华", "浙江", "金华"},
        {"香港特别行政区", "香港", ""},
        {"Los Angeles", "", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const ProvinceAndCity split = splitLocation(c.location);
        EXPECT_EQ(split.province, c.province) << c.location;
        EXPECT_EQ(split.city, c.city) << c.location;
    }
}

TEST(MarkedPageReader, BareKeysAndOneValueObjectsWithoutPrices) {
    const std::string page = test::detailFixture("marked_bare_keys.html");
    const DetailPageValues taobao = readDetailPage(page, PackageKind::Taobao);
    EXPECT_EQ(taobao.title, "头层牛皮短款钱包");
    EXPECT_EQ(taobao.sourceCatId, "305");
    EXPECT_EQ(taobao.referencePrice, "95.00");
    EXPECT_EQ(taobao.skuKeys, SkuKeys::One);
    EXPECT_EQ(texts(taobao.skuVariants), (std::vector<std::string>{"黑色||5258|", "棕色||40|"}));
    const SkuListAndPrice sku = buildSkuList(taobao, WizardOptions{});
    // The variants carry no price, so the reference price 95.00 is put before each stock. The rows
    // run opposite to the variants: 棕色 with 40 comes before 黑色 with 5258.
    EXPECT_EQ(sku.skuList, "95.00:40::棕色;95.00:5258::黑色;");
    EXPECT_EQ(sku.price, "95.00");

    const DetailPageValues alibaba = readDetailPage(page, PackageKind::Alibaba);
    EXPECT_EQ(alibaba.unit, "个");
    EXPECT_TRUE(alibaba.skuMap.starts_with(R"("黑色":{"specId":"6e5a0b")")) << alibaba.skuMap;

    // A page that a reading already matches keeps exactly its variants.
    const DetailPageValues sku2 =
        readDetailPage(test::detailFixture("taobao_sku.html"), PackageKind::Taobao);
    // Guards the marked layout that was already readable: reading bare keys must not change which
    // form of variants this page is given, nor how many.
    EXPECT_EQ(sku2.skuKeys, SkuKeys::TwoWithPrices);
    EXPECT_EQ(sku2.skuVariants.size(), 3U);
}

TEST(DetailPageSecurity, RecognisesTheAntiRobotAnswer) {
    Hosts hosts;
    hosts.set(HostKey::Security, "sec.1688.com");
    struct Case {
        const char* name;
        std::string page;
        bool securityCheck;
    };
    // The rows about punish paths belong together. Such a path marks a check page only where offer
    // data is absent, since a normal offer page may link to its rules under a similar address. The
    // upper-case TITLE row shows that the tag need not be in lower case.
    const std::vector<Case> cases{
        {"anti-robot answer", test::detailFixture("anti_robot.html"), true},
        {"the title alone", "<html><TITLE>验证码拦截</TITLE></html>", true},
        {"a punish path without offer data", "<script src=\"/_____tmd_____/punish?x=1\">", true},
        {"the security host", test::detailFixture("security_check.html"), true},
        {"a current offer page", test::detailFixture("current_offer.html"), false},
        {"an offer page that mentions a punish path",
         test::detailFixture("current_offer.html") + "<a href=\"/rule/punish.htm\">规则</a>",
         false},
        {"a marked offer page", test::detailFixture("taobao.html"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSecurityCheck(c.page, hosts), c.securityCheck) << c.name;
    }
}

// Whatever the page, the reader gives what it can and empty values otherwise.
TEST(CurrentPageReader, BadInput) {
    const std::string good = test::detailFixture("current_offer.html");
    const std::string literalStart = "window.context=(function(b,d)";
    // Everything before the page's own data object. If the fixture stopped containing this exact
    // opening, find would return npos and head would become the whole page, good data included,
    // ahead of each broken literal.
    const std::string head = good.substr(0, good.find(literalStart));
    // Puts a literal where the page's data object stood and closes the script, so only the literal
    // differs between cases.
    const auto contextPage = [&head](const std::string& literal) {
        return head + "window.context=" + literal + ";</script></body></html>";
    };
    // The filler array is left open and grows past 52,428,800 bytes. Each element ends in a comma,
    // so the closing text starts with a 1 to keep the array valid JSON.
    std::string enormous = R"({"offerTitle":"大","filler":[)";
    while (enormous.size() < (50u << 20)) {
        enormous += R"({"k":"0123456789abcdef0123456789abcdef"},)";
    }
    enormous += R"(1],"canBookedAmount":5})";
    struct Case {
        const char* name;
        std::string page;
        std::string title;  // what the reader still gives
        std::string stock;
        // Set only for the two truncated rows. The 50 MB page also loses its stock, but its object
        // does close, so it must not be reported as cut off.
        bool cutOff = false;  // the data object never closes
    };
    const std::vector<Case> cases{
        {"truncated", good.substr(0, good.find("\"skuInfoMap\"") + 40), "星河纯棉圆领卫衣", "",
         true},
        {"truncated inside a string with a brace",
         contextPage(R"({"offerTitle":"半","canBookedAmount":"5","x":"}])"), "半", "5", true},
        {"nested 10,000 deep",
         contextPage(R"({"offerTitle":"深","x":)" + std::string(10000, '[') +
                     std::string(10000, ']') + R"(,"canBookedAmount":1})"),
         "深", ""},
        {"50 MB", contextPage(enormous), "大", ""},
        {"not JSON", contextPage(R"({"offerTitle":"坏",canBookedAmount:oops})"), "坏", ""},
        {"wrong types everywhere",
         contextPage(R"({"offerTitle":{"a":1},"subject":["x"],"canBookedAmount":"12",)"
                     R"("postCategoryId":[1],"skuInfoMap":[1,2],"skuProps":"红",)"
                     R"("currentPrices":{"price":1},"mainImage":"a.jpg","images":[1,{"a":2}],)"
                     R"("featureAttributes":{"name":"x"},"detailUrl":{},"location":5})"),
         "", "12"},
        {"missing lists", contextPage(R"({"offerTitle":"空"})"), "空", ""},
        {"declared UTF-8 over bad bytes",
         pageText("<meta charset=\"utf-8\"><script>window.context={\"offerTitle\":\"\xD6\xD0\"}"),
         "\xEF\xBF\xBD\xEF\xBF\xBD", ""},
        {"an escape that names half a surrogate pair",
         contextPage(R"({"offerTitle":"好\udc00货"})"), "好\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD货",
         ""},
        {"both layouts: the data object wins",
         "<meta content=\"。这是旧标题的详细页面。。我们还为\">" +
             contextPage(R"({"offerTitle":"新标题"})"),
         "新标题", ""},
        {"an assignment that is no object", "<script>window.context=null;</script>", "", ""},
        {"the function form without its argument",
         "<script>window.context=(function(b,d){return d})(window.contextPath);</script>", "", ""},
    };
    for (const Case& c : cases) {
        // Title, stock and the cut-off flag must come out the same for both kinds, whatever else
        // the kinds read differently.
        for (const PackageKind kind : {PackageKind::Taobao, PackageKind::Alibaba}) {
            const DetailPageValues values = readDetailPage(c.page, kind);
            EXPECT_EQ(values.title, c.title) << c.name;
            EXPECT_EQ(values.stock, c.stock) << c.name;
            EXPECT_EQ(values.dataCutOff, c.cutOff) << c.name;
            ItemRecord item;
            // Has to run before the SKU array is built, which takes productFeatureList from this
            // record.
            extractBasicValues(values, kind, item);
            // The results of these three calls are dropped on purpose: the check is that the
            // builders get through the half-empty values of a bad page and return.
            buildSkuList(values, WizardOptions{});
            buildSkuArray(values.skuMap, item.productFeatureList, values.saleDimensions);
            buildSkuPictures(values, "");
        }
    }
}

}  // namespace
}  // namespace quobix
