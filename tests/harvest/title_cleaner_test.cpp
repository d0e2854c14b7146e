#include "harvest/title_cleaner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quobix {
namespace {

using Words = std::vector<std::string>;

TEST(TitleCleaner, RemovesEveryOccurrenceWithoutCase) {
    EXPECT_EQ(cleanTitle("ABC abc Abc 耐克鞋", {"ABC"}), "   耐克鞋");
    EXPECT_EQ(cleanTitle("耐克NIKE运动鞋耐克", {"nike", "耐克"}), "运动鞋");
    EXPECT_EQ(cleanTitle("运动鞋", {"", "阿迪"}), "运动鞋");
    // List order decides: a shorter word first leaves the rest of a longer one.
    EXPECT_EQ(cleanTitle("ABCD", {"AB", "ABC"}), "CD");
    EXPECT_EQ(cleanTitle("ABCD", {"ABC", "AB"}), "D");
}

std::string brandEntry(const std::string& alias, int pid = 20000) {
    return R"({"name_alias":")" + alias + R"(","pid":)" + std::to_string(pid) + R"(,"vid":1},)";
}

TEST(TitleCleaner, BrandAliasesOfThePropertyList) {
    const std::string list = "[" + brandEntry(R"(Nike\/耐克)") + brandEntry("LV") +
                             brandEntry("李宁") + brandEntry("耐") + brandEntry(R"(A\/安踏)") +
                             brandEntry(R"(abc\/de\/fgh)") + brandEntry("棉质", 20509) +
                             brandEntry("Puma") + "]";
    const Words expected = {"Nike/耐克", "Nike",       "耐克", "李宁", "A/安踏",
                            "安踏",      "abc/de/fgh", "abc",  "Puma"};
    EXPECT_EQ(brandWordsFromPropertyList(list), expected);
    EXPECT_TRUE(brandWordsFromPropertyList("").empty());
}

TEST(TitleCleaner, WordListPutsTheBrandWordListFirst) {
    const Words expected = {"违规", "ABC", "Nike/耐克", "Nike", "耐克"};
    EXPECT_EQ(titleCleaningWords({"违规", "ABC"}, brandEntry(R"(Nike\/耐克)")), expected);
    EXPECT_EQ(titleCleaningWords({"违规"}, ""), Words{"违规"});
    EXPECT_EQ(
        cleanTitle("正品nike/耐克跑鞋", titleCleaningWords({"正品"}, brandEntry(R"(Nike\/耐克)"))),
        "跑鞋");
}

}  // namespace
}  // namespace quobix
