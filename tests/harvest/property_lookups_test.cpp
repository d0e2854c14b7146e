/*
 * Checks the look-ups over a property list's text in two ways. First, the same queries go to an
 * indexed PropertyLookups and to one in Scan mode, and both must give identical matches, with the
 * scan as the reference. Then a few queries are compared with fixed ids, since two modes that
 * agree could still both be wrong. Both tests search the text built by hardList, and describe
 * turns matches into strings that can be compared.
 */
#include "harvest/taobao/property_lookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/taobao_services.h"

namespace quobix {
namespace {

using test::itemProperty;
using test::saleProperty;

TEST(PropertyLookups, EscapingForPatterns) {
    // JSON may write "/" as "\/", so a slash becomes a pattern for a backslash followed by a
    // slash. The other characters escaped here get one backslash each.
    EXPECT_EQ(escapeForLookup("棉/麻(1)+*.[2]|"), R"(棉\\\/麻\(1\)\+\*\.\[2\]\|)");
    // These characters pass through unescaped and keep their meaning in a pattern: "what?" looks
    // for "wha" with an optional "t". That is why the queries further down include names and
    // values with "?".
    EXPECT_EQ(escapeForLookup("a?b^c$d{2}\\"), "a?b^c$d{2}\\");
}

// Offset, value and groups all go into the text, in result order, so a missing, repeated or
// reordered match changes it. A match at 12 with groups 20000 and :1 ends in "<20000><:1>"; an
// empty group still shows as "<>".
std::string describe(const std::vector<Match>& matches) {
    std::string text;
    for (const Match& match : matches) {
        text += std::to_string(match.offset) + "[" + match.value + "]";
        for (const std::string& group : match.groups) {
            text += "<" + group + ">";
        }
    }
    return text;
}

// A list with what makes the index's job hard: letter case (ASCII, full-width, KELVIN SIGN
// and LONG S, which the case-less search matches with k and s), JSON-escaped slashes, quotes
// and backslashes, pattern characters, a name under several parents, a value under several
// properties, and broken objects whose lazy patterns run on into the next ones.
std::string hardList() {
    std::string list = test::propertyListJson({
        itemProperty("品牌", "20000",
                     {{"Nike/耐克", "1"},
                      {"NIKE", "2"},
                      {"Ｓｏｎｙ", "3"},
                      {"\u212Aiwi", "4"},
                      {"\u017Fun", "5"},
                      {"a.b", "6"},
                      {"a+b(c)", "7"},
                      {"[x]|y", "8"},
                      {"what?", "9"},
                      {"q\"d", "10"},
                      {"back\\slash", "11"},
                      {"棉/麻", "12"}}),
        saleProperty("颜色分类", "1627207", {{"红色", "28326"}, {"Kiwi", "28327"}}, true),
        saleProperty("尺码", "20509", {{"XL", "28315"}, {"红色", "28399"}}),
        itemProperty("型号", "30001", {{"A1", "41"}}),
        itemProperty("型号", "30002", {{"A1", "42"}}),
        itemProperty("材质", "20021", {{"棉/麻", "105"}, {"棉", "106"}}),
    });
    for (const char* parent : {"1", "2"}) {
        // Parent 1 gets property 31001 with value S1 (71), parent 2 gets 31002 with S2 (72). Both
        // are named 系列, so the name alone can't tell them apart.
        test::ListedProperty child =
            itemProperty("系列", std::string("3100") + parent,
                         {{"S" + std::string(parent), "7" + std::string(parent)}});
        child.parentPid = "20000";
        child.parentVid = parent;
        list += test::propertyListJson({child});
    }
    // The first object has no "vid", so a search that starts in it reaches the 3 of the second.
    // The second lacks digits after "pid", and the unclosed tail lacks them after "parent_pid".
    list += R"({"name_alias":"红色","pid":1627207,"prop_name":"颜色分类","sort_order":1,)"
            R"("status":"x"} {"name_alias":"NIKE","pid":,"prop_name":"品牌","vid":3})"
            "\n"
            R"("name":"尺码","parent_pid":,"parent_vid":0,"pid":777,)";
    return list;
}

TEST(PropertyLookups, IndexFindsWhatTheScanFinds) {
    const std::string list = hardList();
    const PropertyLookups indexed(list);
    const PropertyLookups scan(list, PropertyLookups::Mode::Scan);

    // Besides real names there are prefixes (品, 颜色), an empty name, and names with a quote or
    // pattern characters. Many queries may find nothing; what counts is that both modes agree.
    const std::vector<std::string> names{"品牌", "颜色分类", "尺码",      "型号",
                                         "系列", "材质",     "品",        "颜色",
                                         "",     "尺码\"",   "品牌|尺码", "型号?"};
    // Several entries are near misses: "axb" would match "a.b" if the dot were not escaped, and
    // "Nike\/耐克" already has the slash in its JSON form.
    const std::vector<std::string> values{
        "nike/耐克", "Nike\\/耐克", "nike",        "ＳＯＮＹ", "kiwi",    "KIWI",  "sun",
        "SUN",       "a.b",         "axb",         "a+b(c)",   "[x]|y",   "what?", "what",
        "q\"d",      "q",           "back\\slash", "棉/麻",    "棉\\/麻", "棉",    "红色",
        "XL",        "xl",          "A1",          "S1",       "",        "红"};
    // "2000" is a prefix of the real id 20000. "1" and "2" are there as parent values, because
    // this list also supplies the third argument of childProperty.
    const std::vector<std::string> ids{"20000", "1627207", "20509", "30001", "",
                                       "2000",  "1",       "2",     "0",     "a|b"};

    for (const std::string& name : names) {
        EXPECT_EQ(describe(indexed.propertiesNamed(name)), describe(scan.propertiesNamed(name)))
            << name;
        EXPECT_EQ(describe(indexed.parentsOf(name)), describe(scan.parentsOf(name))) << name;
        for (std::size_t flag = 0; flag < kSaleFlagCount; ++flag) {
            EXPECT_EQ(indexed.hasSaleFlag(flag, name), scan.hasSaleFlag(flag, name))
                << name << " " << flag;
        }
        for (const std::string& parentId : ids) {
            // Ten ids in both positions give 100 pairs per name. The children in the list hang
            // under 20000 with 1 and 20000 with 2; most other pairs test combinations that belong
            // to no child.
            for (const std::string& parentValue : ids) {
                EXPECT_EQ(describe(indexed.childProperty(name, parentId, parentValue)),
                          describe(scan.childProperty(name, parentId, parentValue)))
                    << name << " " << parentId << " " << parentValue;
            }
        }
        for (const std::string& value : values) {
            EXPECT_EQ(describe(indexed.exactValue(name, value)),
                      describe(scan.exactValue(name, value)))
                << name << " " << value;
        }
    }
    for (const std::string& id : ids) {
        EXPECT_EQ(describe(indexed.valuesOfProperty(id)), describe(scan.valuesOfProperty(id)))
            << id;
        for (const std::string& value : values) {
            for (const bool group : {false, true}) {
                EXPECT_EQ(describe(indexed.valueOfProperty(value, id, group)),
                          describe(scan.valueOfProperty(value, id, group)))
                    << value << " " << id;
            }
        }
    }
}

TEST(PropertyLookups, WhatTheLookUpsFind) {
    const PropertyLookups lookups(hardList());
    // Letter case aside, "/" as the list writes it.
    const auto nike = lookups.exactValue("品牌", "nike/耐克");
    // ASSERT stops the test here, because the next lines index the first match. A single match
    // also means that the plain "NIKE" entry, value 2, does not count as "nike/耐克".
    ASSERT_EQ(nike.size(), 1u);
    EXPECT_EQ(nike[0].group(1), "20000");
    // The second group includes the colon, so the two groups joined read "20000:1".
    EXPECT_EQ(nike[0].group(2), ":1");
    EXPECT_EQ(lookups.exactValue("品牌", "kiwi").at(0).group(2), ":4");  // KELVIN SIGN
    EXPECT_EQ(lookups.exactValue("材质", "棉/麻").at(0).group(2), ":105");
    // "红色" of 颜色分类, then the broken object, whose pattern runs on to the next "vid".
    EXPECT_EQ(lookups.exactValue("颜色分类", "红色").size(), 2u);
    EXPECT_EQ(lookups.propertiesNamed("型号").size(), 2u);
    EXPECT_EQ(lookups.parentsOf("系列").at(0).group(1), "20000");
    // The parent value picks between the two properties named 系列; with "1" the id would be 31001.
    EXPECT_EQ(lookups.childProperty("系列", "20000", "2").at(0).group(1), "31002");
    EXPECT_EQ(lookups.valuesOfProperty("20509").size(), 2u);
    // Sale properties that are not input properties and not required: the second string of
    // each group.
    EXPECT_TRUE(lookups.hasSaleFlag(5, "颜色分类"));
    // 颜色分类 was built with a final true and 尺码 without it, and the two match different flags.
    EXPECT_FALSE(lookups.hasSaleFlag(1, "颜色分类"));
    EXPECT_TRUE(lookups.hasSaleFlag(1, "尺码"));
    // A prefix of 尺码 is not enough; the whole name has to match.
    EXPECT_FALSE(lookups.hasSaleFlag(1, "尺"));
    // 品牌 is in the list, but as an item property and not a sale property.
    EXPECT_FALSE(lookups.hasSaleFlag(1, "品牌"));
}

}  // namespace
}  // namespace quobix
