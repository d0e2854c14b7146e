/*
 * Covers the way from a decoded detail page to the fields of an ItemRecord. extractBasicValues is
 * run on small strings and on whole fixture pages, and the helpers for title entities, attributes,
 * price tiers and the feature list are also tested alone. The package kind decides the outcome:
 * Taobao pages fill the location, num_id and a semicolon list of attributes, while Alibaba pages
 * fill price tiers and a feature list built from the attribute text, the tiers, the unit and a
 * price.
 */
#include "harvest/page/detail_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/page/detail_page_reader.h"
#include "support/fake_marketplace.h"
#include "support/offer_pages.h"
#include "text/encoding.h"

namespace quobix {
namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

// Order matters in the first case: "&amp;" becomes a space, then the bare "amp;" that is left is
// removed, giving one space. Removing "amp;" first would leave a "&" instead.
TEST(DetailPageTitle, EntityTableInItsOrder) {
    const TextCase cases[] = {
        {"&amp;amp;", " "},
        {"A&amp;B &quot;X&quot;", "A B \"X\""},
        {"amp;x", "x"},
        {"&apos;&lt;&gt;", "'<>"},
        {"a&middot;b&rsquo;c&mdash;d&lsquo;e", "a·b’c—d‘e"},
        {"37&deg;", "37°"},
        {"&nbsp;&AMP;", "&nbsp;&AMP;"},  // not in the table; case counts
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(decodeTitleEntities(c.input), c.expected) << c.input;
    }
}

// The title is the text between "。这是" and "的详细页面。". The first page lacks the end marker and the
// second the start marker, and either gap leaves the title empty. The successful case comes last
// because all three share one item.
TEST(DetailPageTitle, NeedsBothMarkers) {
    ItemRecord item;
    extractBasicValues("<meta content=\"。这是好杯子，没有结尾。我们还为\">", PackageKind::Taobao,
                       item);
    EXPECT_EQ(item.title, "");
    extractBasicValues("<meta content=\"好杯子的详细页面。\">", PackageKind::Alibaba, item);
    EXPECT_EQ(item.title, "");
    extractBasicValues("。这是好杯子的详细页面。", PackageKind::Taobao, item);
    EXPECT_EQ(item.title, "好杯子");
}

TEST(DetailPageTitle, CutToTheCapAtACharacterBoundary) {
    struct Case {
        std::string title;
        std::size_t keptBytes;
    };
    const std::string ascii(kMaxTitleBytes, 'a');
    // Two bytes over the cap: a plain cut at kMaxTitleBytes would keep one byte of the three-byte
    // character and leave invalid UTF-8.
    const std::string chinese = std::string(kMaxTitleBytes - 1, 'a') + "杯";  // 3 bytes
    const std::vector<Case> cases{
        {ascii, kMaxTitleBytes},
        {ascii + "b", kMaxTitleBytes},
        {chinese, kMaxTitleBytes - 1},  // the character that crosses the cap goes whole
        {std::string(kMaxTitleBytes * 50, 'x'), kMaxTitleBytes},
    };
    for (const Case& c : cases) {
        ItemRecord item;
        extractBasicValues("。这是" + c.title + "的详细页面。", PackageKind::Taobao, item);
        // Prints the size on failure, since the title itself can be fifty times the cap.
        EXPECT_EQ(item.title, c.title.substr(0, c.keptBytes)) << c.title.size();
    }
}

// A full-width comma separates attributes and a plain comma separates values, each value getting
// its own name:value; entry. Because ";" ends an entry, one inside a value becomes "；". "&amp;"
// has to be decoded before that, or its own semicolon would be changed and the entity no longer
// recognised. Text without a colon is dropped.
TEST(DetailPageAttributes, TaobaoList) {
    const TextCase cases[] = {
        {"颜色:红色,蓝色，尺码:S", "颜色:红色;颜色:蓝色;尺码:S;"},
        {"颜色:红色,蓝色，尺码:S，", "颜色:红色;颜色:蓝色;尺码:S;"},
        {"适用对象:男;女，", "适用对象:男；女;"},
        {"品牌:星河&amp;晨光，", "品牌:星河&晨光;"},
        {"没有冒号，", ""},
        {"", ""},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(buildTaobaoAttributeList(c.input), c.expected) << c.input;
    }
}

// Unlike the Taobao list, several values stay in one entry joined by "|", and the result is
// enclosed in full-width commas. Empty input therefore gives just the two commas.
TEST(DetailPageAttributes, AlibabaText) {
    const TextCase cases[] = {
        // A full-width comma inside a value joins the value back together.
        {"材质:棉，涤纶，风格:休闲，", "，材质:棉涤纶，风格:休闲，"},
        {"容量:500ml,750ml，保温时长:&le;12小时", "，容量:500ml|750ml，保温时长:≤12小时，"},
        {"产地:A&middot;B，", "，产地:A·B，"},
        {"", "，，"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(buildAlibabaAttributeText(c.input), c.expected) << c.input;
    }
}

TEST(DetailPagePrices, TiersFromEachSourceInTurn) {
    // All three sources are filled at the start and then cleared one by one, so each step shows
    // which source takes over. Tiers are written as minimum:price and joined by a backtick. Only
    // the single price, the last resort, sets isSkuTradeSupported to "1".
    DetailPageValues values;
    values.priceRange = "1, 12.5], [10, 11";
    values.dataRanges = {{"2", "15.00"}};
    values.singleMinimum = "3";
    values.singlePrice = "8.80";
    PriceTiers tiers = buildPriceTiers(values);
    EXPECT_EQ(tiers.priceRanges, "1:12.5`10:11");
    EXPECT_EQ(tiers.isSkuTradeSupported, "0");

    values.priceRange.clear();
    values.dataRanges.push_back({"10", "13.50"});
    tiers = buildPriceTiers(values);
    EXPECT_EQ(tiers.priceRanges, "2:15.00`10:13.50");
    EXPECT_EQ(tiers.isSkuTradeSupported, "0");

    values.dataRanges.clear();
    tiers = buildPriceTiers(values);
    EXPECT_EQ(tiers.priceRanges, "3:8.80");
    EXPECT_EQ(tiers.isSkuTradeSupported, "1");

    // With no source at all, the empty minimum and empty price are still joined, which leaves a
    // lone colon.
    tiers = buildPriceTiers(DetailPageValues{});
    EXPECT_EQ(tiers.priceRanges, ":");
    EXPECT_EQ(tiers.isSkuTradeSupported, "1");
}

TEST(DetailPagePrices, FeatureList) {
    // The tiers are rewritten for this list: ":" becomes ",," and the backtick becomes ";", so
    // "1:12.5`10:11" turns into "1,,12.5;10,,11". The unit and the price are copied as text, which
    // keeps the final zero of "12.50".
    const std::string tail = R"("4341":"1,,12.5;10,,11","1459":"个","8021":"12.50"})";
    // The attribute text as step five leaves it, before any feature matching.
    EXPECT_EQ(buildFeatureList("，材质:不锈钢，容量:500ml，", "1:12.5`10:11", "个", "12.50"),
              "{材质:不锈钢,容量:500ml," + tail);
    // Matched features, quotes already doubled.
    EXPECT_EQ(buildFeatureList(R"(，"287":"不锈钢"，)", "1:12.5`10:11", "个", "12.50"),
              R"({"287":"不锈钢",)" + tail);
    // No attributes at all: no stray comma after the brace.
    EXPECT_EQ(buildFeatureList("，，", "1:12.5`10:11", "个", "12.50"), "{" + tail);
    // A single comma is what matchFeatures returns when no attribute could be matched.
    EXPECT_EQ(buildFeatureList("，", "1:12.5`10:11", "个", "12.50"), "{" + tail);
}

TEST(DetailPageExtract, TaobaoPage) {
    const std::string page = test::detailFixture("taobao.html");
    ItemRecord item;
    item.offerId = "623451234567";
    extractBasicValues(page, PackageKind::Taobao, item);
    // The title turns "&amp;" into a space, while the attribute list below keeps it as "&".
    EXPECT_EQ(item.title, "星河 晨光 夏季新款\"纯棉\"短袖T恤 男·女同款");
    EXPECT_EQ(item.num, "5000");
    EXPECT_EQ(item.sourceCatId, "1031910");
    EXPECT_EQ(item.location_state, "浙江");
    EXPECT_EQ(item.location_city, "金华");
    // Taken from the offerId set above, not read from the page. For the Alibaba kind num_id stays
    // empty even when offerId is set.
    EXPECT_EQ(item.num_id, "623451234567");
    EXPECT_EQ(item.attributeList, "颜色:红色;颜色:蓝色;尺码:S;适用对象:男；女;品牌:星河&晨光;");
    // These fields belong to the Alibaba branch and must stay empty for Taobao.
    EXPECT_EQ(item.item_weight, "");
    EXPECT_EQ(item.priceRanges, "");
    EXPECT_EQ(item.productFeatureList, "");
}

TEST(DetailPageExtract, AlibabaPageWithPriceRange) {
    const std::string page = test::detailFixture("alibaba_price_range.html");
    ItemRecord item;
    item.offerId = "55501";
    extractBasicValues(page, PackageKind::Alibaba, item);
    EXPECT_EQ(item.title, "304不锈钢保温杯 500ml");
    EXPECT_EQ(item.num, "800");
    EXPECT_EQ(item.sourceCatId, "122704004");
    EXPECT_EQ(item.attributeList, "，材质:不锈钢，容量:500ml|750ml，保温时长:≤12小时，");
    EXPECT_EQ(item.priceRanges, "1:12.5`10:11");
    EXPECT_EQ(item.isSkuTradeSupported, "0");
    EXPECT_EQ(item.productFeatureList,
              "{材质:不锈钢,容量:500ml|750ml,保温时长:≤12小时,"
              R"("4341":"1,,12.5;10,,11","1459":"个","8021":"12.50"})");
    EXPECT_EQ(item.termOfferProcess, "180");
    EXPECT_EQ(item.num_id, "");
    EXPECT_EQ(item.location_state, "");
}

TEST(DetailPageExtract, AlibabaPageWithDataRanges) {
    ItemRecord item;
    extractBasicValues(test::detailFixture("alibaba_data_range.html"), PackageKind::Alibaba, item);
    EXPECT_EQ(item.priceRanges, "2:15.00`10:13.50");
    EXPECT_EQ(item.isSkuTradeSupported, "0");
    EXPECT_EQ(item.productFeatureList,
              "{材质:帆布,风格:文艺,"
              R"("4341":"2,,15.00;10,,13.50","1459":"只","8021":"15.00"})");
}

TEST(DetailPageExtract, AlibabaPageWithSinglePrice) {
    ItemRecord item;
    extractBasicValues(test::detailFixture("alibaba_single_price.html"), PackageKind::Alibaba,
                       item);
    EXPECT_EQ(item.priceRanges, "3:8.80");
    EXPECT_EQ(item.isSkuTradeSupported, "1");
    EXPECT_EQ(item.num, "300");
    EXPECT_EQ(item.productFeatureList, R"({重量:100g,"4341":"3,,8.80","1459":"块","8021":"8.80"})");

    // The price cell's marker holds CR LF and exactly four spaces.
    std::string page = test::detailFixture("alibaba_single_price.html");
    const std::size_t indent = page.find("\r\n    <span class=\"value\">");
    // Must stop the test here: npos + 2 wraps round to 1, and the insert would quietly change the
    // wrong place.
    ASSERT_NE(indent, std::string::npos);
    // Puts a fifth space after the CR LF. The marker no longer matches, so the price is lost while
    // the minimum of 3 is still found.
    page.insert(indent + 2, " ");
    extractBasicValues(page, PackageKind::Alibaba, item);
    EXPECT_EQ(item.priceRanges, "3:");
}

TEST(DetailPageExtract, EmptyPageGivesEmptyValues) {
    ItemRecord item;
    extractBasicValues("", PackageKind::Alibaba, item);
    EXPECT_EQ(item.title, "");
    EXPECT_EQ(item.priceRanges, ":");
    EXPECT_EQ(item.isSkuTradeSupported, "1");
    EXPECT_EQ(item.attributeList, "，，");
}

TEST(DetailPageSecurity, RecognisesTheSecurityHost) {
    const Hosts hosts;
    EXPECT_TRUE(isSecurityCheck(test::detailFixture("security_check.html"), hosts));
    EXPECT_FALSE(isSecurityCheck(test::detailFixture("taobao.html"), hosts));

    Hosts other;
    // Only the host name is looked for: the page text below has neither the scheme nor the port
    // and still matches.
    other.set(HostKey::Security, "http://127.0.0.1:8123");
    EXPECT_TRUE(isSecurityCheck("see 127.0.0.1 now", other));
    EXPECT_FALSE(isSecurityCheck("SEC.1688.COM", hosts));  // case counts
    // An empty string is found in any text, so without a special case an unset host would mark
    // every page as a security check.
    other.set(HostKey::Security, "");
    EXPECT_FALSE(isSecurityCheck("anything", other));
}

}  // namespace
}  // namespace quobix
