/*
 * Runs matchAttributes on small items against one hand-built category and compares the complete
 * result with expected text. categoryList turns the category into JSON, PropertyLookups reads
 * that, and match carries an item through the call and gathers the seven fields it leaves behind.
 * A local counter stands in for random ids, so expected text can name them. Further tests feed in
 * empty and broken lists, run two items through the same lookups, and check the ids that are drawn
 * at random.
 */
#include "harvest/taobao/attribute_matching.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "harvest/page/detail_page.h"
#include "support/taobao_services.h"

namespace quobix {
namespace {

using test::itemProperty;
using test::saleProperty;

// The category every case is matched against.
std::string categoryList() {
    // One standard value is deliberate: once a SKU list holds 20600:3000, turning custom values
    // into standard ones has nothing left to take, and 儿童 must fall back to a made-up id.
    test::ListedProperty ageRange = saleProperty("适用年龄", "20600", {{"成人", "3000"}});
    ageRange.input = true;  // a sale property whose values a seller may type
    std::vector<test::ListedProperty> properties{
        itemProperty("品牌", "20000", {{"X", "3275069"}, {"other/其他", "3228"}}),
        saleProperty("颜色分类", "1627207",
                     {{"红色", "28326"}, {"蓝色", "28338"}, {"白色", "28320"}}, true),
        saleProperty("尺码", "20509", {{"S", "28314"}, {"M", "28315"}, {"XL", "28317"}}),
        ageRange,
        itemProperty("面料", "122216", {{"棉", "3323086"}, {"棉/麻", "3323087"}}),
        itemProperty("适用季节", "20603", {{"春季", "3232483"}}),
        itemProperty("净含量", "21000", {{"500", "99"}}),
    };
    // The same child name 系列 is listed under both brand values with different ids, so a match has
    // to look at the chosen brand. Under 3228 the pair is 31002:310021; a lookup by name alone
    // could return 31001:310011.
    for (const auto& [parentVid, series] : std::vector<std::pair<std::string, std::string>>{
             {"3275069", "31001"}, {"3228", "31002"}}) {
        test::ListedProperty child = itemProperty("系列", series, {{"S1", series + "1"}});
        child.parentPid = "20000";
        child.parentVid = parentVid;
        properties.push_back(child);
    }
    return test::propertyListJson(properties);
}

// Both the expected rows and the return of match fill this by position, so a field added or moved
// here must be moved in those places too. All fields are strings, and the compiler would not
// notice a swap.
struct Outcome {
    std::string cateProps;
    std::string inputPids;
    std::string inputValues;
    std::string propAlias;
    std::string customValues;
    std::string skuList;
    std::string picture;

    // Compares all the fields at once, so a case also fails when a field it expects to stay empty
    // is filled.
    friend bool operator==(const Outcome&, const Outcome&) = default;
    // GoogleTest prints through this when a comparison fails; each field goes on its own line so
    // that two results can be compared by eye.
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << "cateProps " << o.cateProps << "\ninputPids " << o.inputPids
                   << "\ninputValues " << o.inputValues << "\npropAlias " << o.propAlias
                   << "\ninput_custom_cpv " << o.customValues << "\nskuList " << o.skuList
                   << "\npicture " << o.picture;
    }
};

// The SKU list is a run of price:quantity::value;value; groups, as in 10:5::XL;红色; and the picture
// text ends each entry with |; after its value. Both are rewritten in place by the matching.
struct Item {
    std::string attributes;
    std::string skuList;
    std::string picture;
};

struct Settings {
    // Lines of left==right, parted by \r\n, that rename names as well as values. With 纯棉==棉 the
    // SKU value 纯棉 also becomes 棉, which is no sale value here, so 1:1::纯棉; ends as 1:1:: with
    // nothing after it.
    std::string mappings;
    bool customToStandard = false;
    bool brandToOther = false;
};

// Made-up ids counted from 99900001, so that cases can name them.
Outcome match(const PropertyLookups& lookups, const Item& input, const Settings& settings) {
    ItemRecord item;
    item.attributeList = input.attributes;
    item.skuList = input.skuList;
    item.picture = input.picture;
    AttributeMatchingOptions options;
    options.attributeMappings = settings.mappings;
    options.customToStandard = settings.customToStandard;
    options.brandToOther = settings.brandToOther;
    // Local to the call, so the numbering starts again for each case and cases do not depend on
    // their order. The increment comes before the return, which makes the first id handed out one
    // more than kFirstMadeUpId.
    std::uint32_t next = kFirstMadeUpId;
    options.madeUpId = [&next] { return ++next; };
    // Works on the record itself: skuList and picture are input before this line and output after
    // it.
    matchAttributes(item, lookups, options);
    return {item.cateProps,        item.inputPids, item.inputValues, item.propAlias,
            item.input_custom_cpv, item.skuList,   item.picture};
}

TEST(AttributeMatching, Walk) {
    const PropertyLookups lookups(categoryList());
    struct Case {
        const char* what;
        Item item;
        Settings settings;
        Outcome expected;
    };
    // Two rows show the choice for the unlisted colour 天蓝. By default it takes 99900001, and
    // input_custom_cpv keeps 1627207:99900001:天蓝;. With customToStandard set, 28326 is already in
    // the SKU list, so 28338 is taken instead and the seller's wording goes to propAlias. In both
    // rows the chosen pair also replaces 天蓝 in the SKU list and the picture text.
    const std::vector<Case> cases{
        {"colour values from one page item; the SKU list and colour pictures take their ids",
         {buildTaobaoAttributeList("颜色分类:红色,蓝色，"), "10:5::XL;红色;9:5::S;蓝色;",
          "m:1:0:|;a:2:0:红色|;b:2:0:蓝色|;"},
         {},
         {";1627207:28326;1627207:28338;", "", "", "", "",
          "10:5::XL;1627207:28326;9:5::S;1627207:28338;",
          "m:1:0:|;a:2:0:1627207:28326|;b:2:0:1627207:28338|;"}},
        {"a sale value whose case differs; a SKU value that is no sale value goes",
         {"尺码:xl;面料:棉;", "10:5::棉;XL;", ""},
         {},
         {";20509:28317;122216:3323086;", "", "", "", "", "10:5::20509:28317;", ""}},
        {"every value of a variant goes",
         {"面料:棉;适用季节:春季;", "1:2::棉;春季;", ""},
         {},
         {";122216:3323086;20603:3232483;", "", "", "", "", "1:2::", ""}},
        {"a slash found in its JSON form",
         {"面料:棉/麻;", "", ""},
         {},
         {";122216:3323087;", "", "", "", "", "", ""}},
        {"其他 typed in for a known property",
         {"适用季节:其他;", "", ""},
         {},
         {";20603:573570674;", "20603,", "其他1,", "", "", "", ""}},
        {"an unknown property gets a made-up id; （张） leaves the value only after it is typed",
         {"包装:10（张）;", "1:1::10;", ""},
         {},
         {";99900001:573570674;", "99900001,", "10（张）,", "", "", "1:1::", ""}},
        {"a standard brand and a model",
         {"品牌:X;型号:Y;", "", ""},
         {},
         {";20000:3275069;", "20000,", "X;型号;Y,", "", "", "", ""}},
        {"a typed-in brand and a model",
         {"品牌:Z;型号:Y;", "", ""},
         {},
         {";20000:573570674;", "20000,", "Z;型号;Y,", "", "", "", ""}},
        {"the brand as other/其他",
         {"品牌:X;面料:棉;", "", ""},
         {"", false, true},
         {";20000:3228;122216:3323086;", "", "", "", "", "", ""}},
        {"a child property under the brand already chosen",
         {"品牌:other/其他;系列:S1;", "", ""},
         {},
         {";20000:3228;31002:310021;", "", "", "", "", "", ""}},
        {"重量(g) read as 净含量",
         {"重量(g):500;", "", ""},
         {},
         {";21000:99;", "", "", "", "", "", ""}},
        {"food fields leave the walk",
         {"配料表:面粉;面料:棉;", "", ""},
         {},
         {";122216:3323086;", "", "", "", "", "", ""}},
        {"a name mapping on the first line",
         {"材质:棉;", "", ""},
         {"材质==面料\r\n甲==乙"},
         {";122216:3323086;", "", "", "", "", "", ""}},
        {"a name mapping on the last line",
         {"材质:棉;", "", ""},
         {"甲==乙\r\n材质==面料"},
         {";122216:3323086;", "", "", "", "", "", ""}},
        {"a value mapping also renames the SKU value",
         {"面料:纯棉;", "1:1::纯棉;", ""},
         {"纯棉==棉"},
         {";122216:3323086;", "", "", "", "", "1:1::", ""}},
        {"a line that maps a name to itself ends",
         {"材质:棉;", "", ""},
         {"材质==材质"},
         {";99900001:573570674;", "99900001,", "棉,", "", "", "", ""}},
        {"two lines that map in a circle end",
         {"材质:棉;", "", ""},
         {"材质==用料\r\n用料==材质"},
         {";99900001:573570674;", "99900001,", "棉,", "", "", "", ""}},
        {"lines without == or a left side map nothing",
         {"材质:棉;", "", ""},
         {"材质\r\n==面料\r\n材质=="},
         {";99900001:573570674;", "99900001,", "棉,", "", "", "", ""}},
        {"a custom colour gets a made-up id",
         {"颜色分类:天蓝;", "10:5::XL;天蓝;", "a:2:0:天蓝|;"},
         {},
         {";1627207:99900001;", "", "", "", "1627207:99900001:天蓝;", "10:5::XL;1627207:99900001;",
          "a:2:0:1627207:99900001|;"}},
        {"a custom size gets a made-up id, after a colon only",
         {"尺码:XXXL;", "1:1::XXXL;红色;", ""},
         {},
         {";20509:99900001;", "", "", "", "20509:99900001:XXXL;", "1:1::20509:99900001;红色;", ""}},
        {"a custom colour takes the first standard value not yet in use",
         {"颜色分类:天蓝;", "10:5::1627207:28326;10:6::天蓝;", "a:2:0:天蓝|;"},
         {"", true},
         {";1627207:28338;", "", "", "1627207:28338:天蓝;", "",
          "10:5::1627207:28326;10:6::1627207:28338;", "a:2:0:1627207:28338|;"}},
        {"no standard value left: a made-up id",
         {"适用年龄:儿童;", "1:1::20600:3000;1:1::儿童;", ""},
         {"", true},
         {";20600:99900001;", "", "", "", "20600:99900001:儿童;",
          "1:1::20600:3000;1:1::20600:99900001;", ""}},
        {"a pair without a colon is passed over",
         {"散装;面料:棉;", "", ""},
         {},
         {";散装;122216:3323086;", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(match(lookups, c.item, c.settings), c.expected) << c.what;
    }
}

// With no listed properties even the colour is an unknown name, so it is typed in under 99900001
// and 面料 under 99900002. The typed ids and values stand newest first, and the two lists must keep
// the same order to stay paired. XL remains in the SKU list because no attribute of the item has
// that value, and the picture keeps its plain 红色.
TEST(AttributeMatching, EmptyPropertyListTypesEveryValueAndDropsEverySkuValue) {
    const PropertyLookups empty("");
    EXPECT_EQ(match(empty, {"颜色分类:红色;面料:棉;", "1:1::XL;红色;", "a:2:0:红色|;"}, {}),
              (Outcome{";99900001:573570674;99900002:573570674;", "99900002,99900001,", "棉,红色,",
                       "", "", "1:1::XL;", "a:2:0:红色|;"}));
}

TEST(AttributeMatching, BrokenListsGiveWhatAScanGives) {
    const std::string list = categoryList();
    // Touches many routes in one pass: brand with model, a colour name given twice, a value with a
    // slash, and a mapped name whose value holds a backslash, a bar and an open bracket,
    // characters that would be special in a pattern.
    const Item item{"品牌:X;型号:Y;颜色分类:红色;颜色分类:天蓝;尺码:M;面料:棉/麻;材质:a\\|(b;",
                    "1:1::M;红色;2:2::M;天蓝;", "a:2:0:红色|;"};
    const std::vector<std::string> broken{
        list.substr(0, list.size() / 2),  // cut short inside an object
        list.substr(list.size() / 3),     // begun inside one
        "<html>502 Bad Gateway</html>",   // not JSON
        std::string(list.size(), '"'),   "name_alias\":\"" + std::string(5000, '.'),
    };
    for (const std::string& text : broken) {
        // The expected value is whatever Scan mode gives for the same text, not a fixed string. A
        // change to how broken lists are read therefore has to be made in both modes.
        const Outcome indexed = match(PropertyLookups(text), item, {"材质==面料"});
        EXPECT_EQ(indexed,
                  match(PropertyLookups(text, PropertyLookups::Mode::Scan), item, {"材质==面料"}))
            << text.substr(0, 40);
    }
}

TEST(AttributeMatching, ItemsShareNothing) {
    const PropertyLookups lookups(categoryList());
    ItemRecord first;
    first.attributeList = "品牌:Z;型号:Y;颜色分类:天蓝;";
    ItemRecord second;
    second.attributeList = "型号:Q;";
    // One options object and one lookups object serve both calls, so anything either of them kept
    // from the first item would show in the second.
    const AttributeMatchingOptions options;
    matchAttributes(first, lookups, options);
    matchAttributes(second, lookups, options);
    EXPECT_EQ(second.inputPids, "20000,");
    // The brand's place before the first semicolon is empty. Had Z been carried over, this would
    // read Z;型号;Q, instead.
    EXPECT_EQ(second.inputValues, ";型号;Q,") << "no brand remembered from the first item";
    EXPECT_EQ(second.cateProps, ";");
    EXPECT_EQ(second.input_custom_cpv, "");
}

TEST(AttributeMatching, MadeUpIdsAreRandomWithinTheirRange) {
    const PropertyLookups lookups(categoryList());
    std::set<std::string> customValues;
    for (int run = 0; run < 3; ++run) {
        ItemRecord item;
        item.attributeList = "颜色分类:天蓝;";
        // Default options, unlike those match sets up, leave the choice of id to the code under
        // test.
        matchAttributes(item, lookups, {});
        customValues.insert(item.input_custom_cpv);
        const std::uint32_t id = randomMadeUpId();
        EXPECT_GE(id, kFirstMadeUpId);
        EXPECT_LE(id, kLastMadeUpId);
    }
    // Two different ids in three runs are enough, so one chance repeat does not fail the test.
    // Only three equal draws would.
    EXPECT_GT(customValues.size(), 1u) << "the same custom value got the same id three times";
}

}  // namespace
}  // namespace quobix
