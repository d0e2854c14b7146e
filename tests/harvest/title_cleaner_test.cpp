#include "harvest/taobao/title_cleaner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "text/strings.h"

namespace quobix {
namespace {

using Words = std::vector<std::string>;

TEST(TitleCleaner, RemovesEveryOccurrenceWithoutCase) {
    struct Case {
        std::string title;
        Words words;
        std::string cleaned;
    };
    const std::vector<Case> cases{
        {"ABC abc Abc 耐克鞋", {"ABC"}, "   耐克鞋"},
        {"耐克NIKE运动鞋耐克", {"nike", "耐克"}, "运动鞋"},
        {"运动鞋", {"", "阿迪"}, "运动鞋"},
        {"", {"", "a"}, ""},
        {"abc", {"", "", ""}, "abc"},
        // List order decides: a shorter word first leaves the rest of a longer one.
        {"ABCD", {"AB", "ABC"}, "CD"},
        {"ABCD", {"ABC", "AB"}, "D"},
        // Left to right without overlap, and a join made by one removal is not searched again
        // by the same word, but is by a later one.
        {"aaaa", {"aa"}, ""},
        {"aaa", {"aa"}, "a"},
        {"aabb", {"ab"}, "ab"},
        {"aabb", {"ab", "ab"}, ""},
        {"xAByz", {"b", "AY"}, "xz"},
        {"abab", {"aba"}, "b"},
        // Only ASCII letters fold; Chinese words match byte for byte, mixed ones too.
        {"ÄäNike新款NIKE", {"nike", "ä"}, "Ä新款"},
        {"李宁李宁牌LiNing宁", {"李宁", "lining宁"}, "牌"},
        {"新款耐克耐克鞋", {"耐克鞋", "耐克"}, "新款"},
        {"新款", {"新款新款"}, "新款"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cleanTitle(c.title, c.words), c.cleaned) << c.title;
    }
}

// The removals one word after another, each over the whole title, as a reference.
std::string removeInOrder(std::string title, const Words& words) {
    for (const std::string& word : words) {
        title = replaceAllIgnoreCase(title, word, "");
    }
    return title;
}

TEST(TitleCleaner, SameAsWordByWordRemovalOnRandomTitles) {
    // A small alphabet makes overlaps, repeats and joins that form new words common.
    const std::vector<std::string> pieces{"a", "A", "b", "B", "耐", "克", ""};
    std::mt19937 random(20240611);
    const auto text = [&](std::size_t most) {
        std::string out;
        for (std::size_t n = random() % (most + 1); n > 0; --n) {
            out += pieces[random() % pieces.size()];
        }
        return out;
    };
    for (int round = 0; round < 2000; ++round) {
        Words words;
        for (std::size_t n = random() % 6; n > 0; --n) {
            words.push_back(text(4));
        }
        // One cleaner for several titles, as the items of a category share theirs.
        const TitleCleaner cleaner(words);
        for (int titles = 0; titles < 3; ++titles) {
            const std::string title = text(24);
            ASSERT_EQ(cleaner.clean(title), removeInOrder(title, words))
                << "title " << title << ", " << words.size() << " words";
        }
    }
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
