/*
 * Checks how the text between a left and a right marker is cut out, and how the #引号 placeholder
 * turns into a double quote. The table feeds markers, a start offset and a case mode to
 * textBetween. A missing marker and a start beyond the end both give "", just as an empty value
 * does, so the result alone does not tell them apart.
 */
#include "text/text_between.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quobix {
namespace {

TEST(TextBetween, Cases) {
    struct Case {
        const char* name;
        std::string text;
        std::string left;
        std::string right;
        std::size_t start;
        bool ignoreCase;
        std::string expected;
    };
    const std::string page =
        "<meta content=\"。这是女装T恤的详细页面。颜色:红色，\">"
        "\"max\":\"120\",\"max\":\"99\" catid':'1031910' province=浙江;city=义乌\"";
    // Starting at "120" puts the first max\":\" behind the search, so the next left marker found
    // is the one before 99.
    const std::vector<Case> cases = {
        {"title", page, "。这是", "的详细页面。", 0, false, "女装T恤"},
        {"quote marker in both markers", page, "max#引号:#引号", "#引号", 0, false, "120"},
        {"start position skips the first", page, "max#引号:#引号", "#引号", page.find("120"), false,
         "99"},
        {"single quotes", page, "catid':'", "'", 0, false, "1031910"},
        {"right marker searched after the left", page, "province=", ";", 0, false, "浙江"},
        {"missing left", page, "nothere", "\"", 0, false, ""},
        {"missing right", page, "city=", "nothere", 0, false, ""},
        {"right only before left", "b]a[", "[", "]", 0, false, ""},
        {"empty value", "[]", "[", "]", 0, false, ""},
        {"start past the end", "[x]", "[", "]", 4, false, ""},
        {"start at the end", "[x]", "[", "]", 3, false, ""},
        {"case-sensitive by default", "<TITLE>x</TITLE>", "<title>", "</title>", 0, false, ""},
        {"ignore case", "<TITLE>x</TiTlE>", "<title>", "</title>", 0, true, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textBetween(c.text, c.left, c.right, c.start, c.ignoreCase), c.expected);
    }
}

TEST(TextBetween, IgnoreCaseNeverMatchesHalfACharacter) {
    // 癮 is B0 61 in GBK and 腫 is C4 5B: the trail bytes are "a" and "[". Neither may act
    // as a marker.
    EXPECT_EQ(textBetween("癮腫x[ok]", "a", "[", 0, true), "");
    EXPECT_EQ(textBetween("癮腫x[ok]", "[", "]", 0, true), "ok");
    // Real letters still match in either case: "A" opens after 腫 and "B" closes at the "b".
    EXPECT_EQ(textBetween("腫A癮b", "A", "B", 0, true), "癮");
}

TEST(TextBetween, ExpandQuoteMarker) {
    // Adjacent placeholders each become a quote, while the incomplete one below stays as it is.
    EXPECT_EQ(expandQuoteMarker("#引号a#引号#引号"), "\"a\"\"");
    EXPECT_EQ(expandQuoteMarker("#引"), "#引");
}

}  // namespace
}  // namespace quobix
