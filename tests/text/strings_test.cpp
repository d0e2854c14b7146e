/*
 * Exercises the text helpers for trimming, number reading, splitting, line counting, and exact or
 * caseless search and replace. The larger tests walk a table of inputs and expected outputs and
 * stream the input into the failure message, so a broken row can be recognised. Rows with Chinese
 * text check that multi-byte characters pass through whole. The tests share one constant and
 * nothing that changes, so their order does not matter.
 */
#include "text/strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quobix {
namespace {

const std::string kFullWidthSpace = "\xE3\x80\x80";

TEST(Strings, TrimRemovesOnlySpacesAndFullWidthSpaces) {
    struct Case {
        std::string in;
        std::string out;
    };
    // Tabs and line breaks stop the trimming: " \tabc\r\n " loses its outer spaces and keeps the
    // tab and "\r\n" that they enclosed.
    const std::vector<Case> cases = {
        {"  abc  ", "abc"},
        {kFullWidthSpace + " 中文" + kFullWidthSpace + kFullWidthSpace, "中文"},
        {"\r\n abc\t", "\r\n abc\t"},
        {" \tabc\r\n ", "\tabc\r\n"},
        {"a  b", "a  b"},
        {"   ", ""},
        {kFullWidthSpace, ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim(c.in), c.out) << "input: [" << c.in << "]";
    }
}

TEST(Strings, ReadNumber) {
    struct Case {
        const char* in;
        double out;
    };
    // The longest numeric prefix counts. "3e" and "4e+" have no exponent digits, so they fall back
    // to 3 and 4, and "1,234" ends at the comma. Text without a leading number gives 0, which a
    // caller cannot tell from a real zero.
    const std::vector<Case> cases = {
        {"12.5", 12.5}, {"  42abc", 42}, {"-3.25元", -3.25}, {"+7", 7}, {".5", 0.5},
        {"5.", 5},      {"1e3", 1000},   {"2.5E-1x", 0.25},  {"3e", 3}, {"4e+", 4},
        {"", 0},        {"abc", 0},      {"-", 0},           {".", 0},  {"￥12", 0},
        {"007", 7},     {"1,234", 1},    {"0.1", 0.1},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(readNumber(c.in), c.out) << "input: [" << c.in << "]";
    }
    // Values outside the range of a double become infinity or zero rather than an error.
    EXPECT_TRUE(std::isinf(readNumber("1e999")));
    EXPECT_EQ(readNumber("1e-999"), 0.0);
}

TEST(Strings, Split) {
    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> pieces;
    };
    // A separator closes the piece before it, so one empty piece at the very end is dropped: "a,,"
    // gives "a" and "", while "," gives a single "". Empty text has no pieces at all, and an empty
    // separator leaves the text whole.
    const std::vector<Case> cases = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,b,", ",", {"a", "b"}},
        {"a,,", ",", {"a", ""}},
        {",a", ",", {"", "a"}},
        {",", ",", {""}},
        {"", ",", {}},
        {"abc", "", {"abc"}},
        {"颜色:红色||尺码:S||", "||", {"颜色:红色", "尺码:S"}},
        {"红，蓝，", "，", {"红", "蓝"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.text, c.separator), c.pieces) << "text: [" << c.text << "]";
    }
}

TEST(Strings, LineCount) {
    EXPECT_EQ(lineCount(""), 1u);
    EXPECT_EQ(lineCount("a"), 1u);
    // The count is the number of "\n" plus one: two line feeds here make 3, and a lone "\r" below
    // adds nothing.
    EXPECT_EQ(lineCount("a\r\nb\n"), 3u);
    EXPECT_EQ(lineCount("a\rb"), 1u);
}

TEST(Strings, ReplaceAll) {
    EXPECT_EQ(replaceAll("a;b;c", ";", "；"), "a；b；c");
    // Matches are taken from the left without overlap: the first two letters become "b" and the
    // third is left over.
    EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(replaceAll("Abc abc", "abc", "x"), "Abc x");
    EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(replaceAll("&amp;amp;", "&amp;", " "), " amp;");
}

TEST(Strings, CaselessReplaceFoldsAsciiLettersOnly) {
    EXPECT_EQ(replaceAllIgnoreCase("Nike耐克NIKE nike", "nike", ""), "耐克 ");
    EXPECT_EQ(replaceAllIgnoreCase("ÄBC äbc", "äbc", "x"), "ÄBC x");
    EXPECT_EQ(replaceAllIgnoreCase("abc", "", "x"), "abc");
    EXPECT_EQ(findIgnoreCase("xxABC", "abc"), 2u);
    // The result counts from the beginning of the text, not from the start position.
    EXPECT_EQ(findIgnoreCase("abc abc", "ABC", 1), 4u);
    EXPECT_EQ(findIgnoreCase("abc", "abc", 4), std::string::npos);
    // An empty needle is found at the start position itself, even when that equals the length; one
    // past the length, as above, finds nothing.
    EXPECT_EQ(findIgnoreCase("abc", "", 3), 3u);
    EXPECT_EQ(toLowerAscii("AbC中Z"), "abc中z");
    EXPECT_TRUE(startsWith("https://x", "https:"));
    EXPECT_FALSE(startsWith("http", "https"));
}

TEST(Strings, CaselessReplaceNeverCutsAChineseCharacter) {
    // In GBK these characters end in the bytes of "a", "A", "[" and "\"; in a byte-wise
    // GBK search a case-less removal of that letter would cut them in half.
    const std::string text = "癮癆腫誠";
    for (const char* letter : {"a", "A", "[", "\\"}) {
        EXPECT_EQ(replaceAllIgnoreCase(text, letter, ""), text) << letter;
        EXPECT_EQ(findIgnoreCase(text, letter), std::string::npos) << letter;
    }
    EXPECT_EQ(replaceAllIgnoreCase("a癮A", "a", "-"), "-癮-");
}

}  // namespace
}  // namespace quobix
