/*
 * Checks two families of regular-expression calls, the pattern ones and the perl ones, against
 * texts with known answers. Both ignore case by default, let ^ match at each line and step over
 * whole UTF-8 characters. They differ at a line feed, which only the perl dot crosses, and over
 * references to groups the pattern lacks. In both, a pattern that does not compile or a search
 * that hits a limit gives no matches, and a replacement hands back its text unchanged. The later
 * tests turn to long texts, broken UTF-8 and threads sharing the pattern cache.
 */
#include "text/pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quobix {
namespace {

using namespace std::string_literals;

std::vector<std::string> values(const std::vector<Match>& matches) {
    std::vector<std::string> out;
    for (const auto& m : matches) {
        out.push_back(m.value);
    }
    return out;
}

TEST(PatternSearch, GroupsNumberedFromOneAndMissingOnesEmpty) {
    const auto matches = patternSearch("颜色:红色，尺码:S，", "(.*?):(.*?)，");
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].group(1), "颜色");
    EXPECT_EQ(matches[0].group(2), "红色");
    EXPECT_EQ(matches[1].group(1), "尺码");
    EXPECT_EQ(matches[1].group(2), "S");
    // Offsets count bytes, not characters: five Chinese characters of three bytes and one colon
    // put the second match at 16.
    EXPECT_EQ(matches[1].offset, std::string("颜色:红色，").size());
    // The whole match is in `value`, so group 0 reads as "" just like a number past the last
    // group.
    EXPECT_EQ(matches[0].group(0), "");
    EXPECT_EQ(matches[0].group(3), "");

    // A group that did not take part keeps its number and reads as "".
    const auto optional = patternSearch("ac", "a(b)?(c)");
    ASSERT_EQ(optional.size(), 1u);
    EXPECT_EQ(optional[0].groups, (std::vector<std::string>{"", "c"}));
}

TEST(PatternSearch, Flags) {
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
        std::vector<std::string> expected;
    };
    // The anchors know only LF as a line end: in "ab\ncd\r\nef" the CR stands between "cd" and its
    // LF, so `^\w+$` skips that line. A final LF opens one more, empty line, which is why "^"
    // matches "a\n" at 0 and 2, and "$" matches "a\nb\n" at 1, 3 and 4. Empty matches move on by a
    // character: `x*` on "中a" matches at bytes 0, 3 and 4.
    const std::vector<Case> cases = {
        {"case-less", "Offer OFFER offer", "offer", {"Offer", "OFFER", "offer"}},
        {"multi-line anchors", "ab\ncd\r\nef", "^\\w+$", {"ab", "ef"}},
        {"caret at every line", "x1\nx2\nx3", "^x\\d", {"x1", "x2", "x3"}},
        {"caret after a final LF", "a\n", "^", {"", ""}},
        {"dollar before every LF", "a\nb\n", "$", {"", "", ""}},
        {"dot stops at LF", "a1\nb2", "a.*", {"a1"}},
        {"dot crosses CR", "a\rb", "a.b", {"a\rb"}},
        {"lazy quantifier", "<b>1</b><b>2</b>", "<b>.*?</b>", {"<b>1</b>", "<b>2</b>"}},
        {"greedy quantifier", "<b>1</b><b>2</b>", "<b>.*</b>", {"<b>1</b><b>2</b>"}},
        {"non-overlapping", "aaaa", "aa", {"aa", "aa"}},
        {"dot is a whole character", "中文", ".", {"中", "文"}},
        {"empty matches step whole characters", "中a", "x*", {"", "", ""}},
        {"empty match after a match", "aab", "a*", {"aa", "", ""}},
        {"ecmascript \\u escape", "中", "\\u4e2d", {"中"}},
        {"character class with bracket", "a]b", "[\\]]", {"]"}},
        {"no match", "abc", "x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(values(patternSearch(c.text, c.pattern)), c.expected);
    }
}

TEST(PatternSearch, NeverMatchesHalfAChineseCharacter) {
    // In GBK these end in "a", "A", "[" and "\"; in UTF-8 no pattern can see those bytes.
    const std::string text = "癮癆腫誠";
    for (const char* pattern : {"a", "\\[", "\\\\", "[a-z]", "[\\x00-\\x7f]"}) {
        EXPECT_TRUE(patternSearch(text, pattern).empty()) << pattern;
    }
    // Real ASCII letters and brackets between such characters are still found.
    EXPECT_EQ(values(patternSearch("癮a腫[", "a|\\[")), (std::vector<std::string>{"a", "["}));
}

// The second tier has an empty "end", which `.*?` accepts. In the clean-up below, each match runs
// from one line's LF to the CR of the blank line after it, so what stays behind is a single CR LF
// pair.
TEST(PatternSearch, ProductPatterns) {
    const std::string page =
        "data-range='{\"begin\":\"1\",\"end\":\"9\",\"price\":\"12.50\"}'>"
        "data-range='{\"begin\":\"10\",\"end\":\"\",\"price\":\"11.00\"}'>";
    const auto tiers =
        patternSearch(page, R"re(data-range='{"begin":"(\d*?)","end":".*?","price":"(.*?)"}'>)re");
    ASSERT_EQ(tiers.size(), 2u);
    EXPECT_EQ(tiers[0].group(1) + ":" + tiers[0].group(2), "1:12.50");
    EXPECT_EQ(tiers[1].group(1) + ":" + tiers[1].group(2), "10:11.00");

    // Removing blank lines between pasted addresses.
    EXPECT_EQ(patternReplace("a\r\n \t\r\nb\r\n\r\nc", "\\n\\s*\\r", ""), "a\r\nb\r\nc");
}

TEST(PatternSearchAt, EqualsTheFullSearchWhenEveryMatchBeginsAtAStart) {
    // Matches begin only at a "k"; the one at 4 lies inside the first match, and the full
    // search passes over it.
    const std::string chained = "k=a;k=b;k";
    // The first match covers bytes 0 to 4 and so uses up the "k" at 4. The "k" at 8 has no "="
    // after it, which leaves one match.
    const std::vector<std::size_t> chainedStarts{0, 4, 8};
    EXPECT_EQ(values(patternSearchAt(chained, "k=.*?;k", chainedStarts)),
              values(patternSearch(chained, "k=.*?;k")));
    EXPECT_EQ(values(patternSearchAt(chained, "k=.*?;k", chainedStarts)),
              (std::vector<std::string>{"k=a;k"}));

    // Case-less like the full search, groups as it gives them, tried only where asked.
    const std::string text = "k=a1;k=b2 K=c3;x k=d4";
    const std::string pattern = "k=(.*?)\\d";
    // The byte offsets of each "k" or "K" in the text.
    const std::vector<std::size_t> starts{0, 5, 10, 17};
    const auto all = patternSearchAt(text, pattern, starts);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(values(all), values(patternSearch(text, pattern)));
    EXPECT_EQ(all[2].group(1), "c");
    // Offset 1 holds "=", and the search does not run on from there to the "k" at 5: a match must
    // begin exactly at a start.
    EXPECT_EQ(values(patternSearchAt(text, pattern, std::vector<std::size_t>{1, 17})),
              (std::vector<std::string>{"k=d4"}));

    // A pattern that does not compile, or a start past the end, finds nothing.
    EXPECT_TRUE(patternSearchAt(text, "k=(", starts).empty());
    EXPECT_TRUE(patternSearchAt(text, pattern, std::vector<std::size_t>{99}).empty());
}

TEST(PatternReplace, References) {
    EXPECT_EQ(patternReplace("ab-cd", "(\\w)(\\w)", "$2$1"), "ba-dc");
    // Group 2 exists but took no part, so $2 is empty; there is no group 3, so $3 stays as
    // written. $$ gives one dollar sign and $& the whole match, "a".
    EXPECT_EQ(patternReplace("ab", "(a)(x)?", "[$2|$3|$$|$&]"), "[|$3|$|a]b");
    EXPECT_EQ(patternReplace("abc", "x", "y"), "abc");
    EXPECT_EQ(patternReplace("abc", "(", "y"), "abc");
}

TEST(PerlStyle, DotCrossesLineBreaksAndReplacementsUseGroups) {
    EXPECT_EQ(values(perlSearch("<a\r\nhref=x>t</a>", "<a(.+?)>")),
              (std::vector<std::string>{"<a\r\nhref=x>"}));
    // The tag is upper case, so it goes only because case is ignored; the next line keeps it by
    // asking for case.
    EXPECT_EQ(perlReplace("<A href=x>link</a> <b>", "<a(.+?)>|</a>", ""), "link <b>");
    EXPECT_EQ(perlReplace("<A href=x>", "<a(.+?)>", "", {.caseSensitive = true}), "<A href=x>");
    // Here a group the pattern lacks reads as empty, unlike in patternReplace: $10 means group ten
    // and $3 group three, and both vanish. To put a 0 after group 1 the braces of ${1}0 are
    // needed.
    EXPECT_EQ(perlReplace("k=v", "(\\w)=(\\w)", "$2=$1 ${1}0 $10 $$ $& $3"), "v=k k0  $ k=v ");
    // $` is the text before the match, empty here, and $' the text after it, "b".
    EXPECT_EQ(perlReplace("ab", "a", "[$`|$']"), "[|b]b");
    // A dollar sign that begins no reference stays as it is.
    EXPECT_EQ(perlReplace("ab", "a", "$"), "$b");
    EXPECT_EQ(perlReplace("ab", "a", "${x}"), "${x}b");
}

TEST(PerlStyle, LiteralReplacementInsertsTheTextAsItStands) {
    // An address may hold $1 or $$ of its own; without the option both would be read as
    // references.
    EXPECT_EQ(perlReplace("href=\"\"old\"\"", "href=\"\"([\\s\\S]*?)\"\"",
                          "href=\"\"http://x/?a=$1&b=$$\"\"", {.literalReplacement = true}),
              "href=\"\"http://x/?a=$1&b=$$\"\"");
}

TEST(PerlStyle, ProductCleanUpKeepsCommaInsideAValue) {
    // A full-width comma inside a value (the value holds no colon) is dropped, so the
    // value stays one item.
    const std::string source = "材质:棉，麻，颜色:红，";
    // The third group must reach another comma before any colon. After 棉 it finds 麻， and the comma
    // between them is dropped; after 麻 the colon of 颜色 comes first, so that comma stays as the
    // separator.
    EXPECT_EQ(perlReplace(source, "(:.[^:]*?)(，)(.[^:]*?，)", "$1$3", {.caseSensitive = true}),
              "材质:棉麻，颜色:红，");
}

TEST(PerlStyle, EmptyMatchesFollowPerl) {
    // After an empty match Perl may still match something non-empty at the same place.
    EXPECT_EQ(perlReplace("abc", "x*", "-"), "-a-b-c-");
    EXPECT_EQ(perlReplace("中文", "", "|"), "|中|文|");
    // At 0 the lazy pattern first matches nothing, then is tried again for something non-empty and
    // takes "a"; the same happens at 1. At 2 only "b" follows, so there is just the empty match,
    // and one more at the end.
    EXPECT_EQ(values(perlSearch("aab", "a*?")),
              (std::vector<std::string>{"", "a", "", "a", "", ""}));
    EXPECT_EQ(perlReplace("a\nb", "^", ">"), ">a\n>b");
}

TEST(Patterns, InvalidPatternGivesNoMatch) {
    for (const char* pattern : {"(", "a)", "[", "*a", "(?<", "\\"}) {
        EXPECT_TRUE(patternSearch("a(b)*", pattern).empty()) << pattern;
        EXPECT_TRUE(perlSearch("a(b)*", pattern).empty()) << pattern;
        EXPECT_EQ(perlReplace("a(b)*", pattern, "x"), "a(b)*") << pattern;
    }
    // Pattern text that is not UTF-8 does not compile either.
    EXPECT_TRUE(patternSearch("abc", "a\xFF"s).empty());
}

TEST(Patterns, CatastrophicBacktrackingStopsWithNoMatch) {
    // The final "b" keeps $ from ever holding after the run of a's, and the nested repeats can
    // split that run in a huge number of ways before giving up.
    const std::string text = std::string(5000, 'a') + "b";
    EXPECT_TRUE(patternSearch(text, "(a+)+$").empty());
    EXPECT_TRUE(perlSearch(text, "(a+)+$").empty());
    // A replacement cut short by the limit changes nothing at all.
    EXPECT_EQ(perlReplace(text, "(a|aa)+$", "x"), text);
    // The same pattern still works where it has an answer.
    EXPECT_EQ(patternSearch("aaaa", "(a+)+$").size(), 1u);
}

TEST(Patterns, ALimitHitIsToldApartFromNoMatch) {
    const std::string runaway = std::string(5000, 'a') + "b";
    struct Case {
        const char* what;
        std::string text;
        const char* pattern;
        bool limitHit;
        std::size_t matches;
    };
    const Case cases[] = {
        {"runaway backtracking", runaway, "(a+)+$", true, 0},
        {"no match", runaway, "c", false, 0},
        {"matches", "a1 a2", "a(\\d)", false, 2},
        {"pattern that does not compile", runaway, "(", false, 0},
    };
    for (const Case& c : cases) {
        // perlSearch returns an empty list for a runaway and for a plain miss alike; only this
        // form tells them apart. A pattern that does not compile is not reported as a limit hit.
        const LimitedSearch search = perlSearchLimited(c.text, c.pattern);
        EXPECT_EQ(search.limitHit, c.limitHit) << c.what;
        EXPECT_EQ(search.matches.size(), c.matches) << c.what;
        EXPECT_EQ(perlSearch(c.text, c.pattern).size(), c.matches) << c.what;
    }
}

TEST(Patterns, FirstMatchIsNotLostToALaterRunaway) {
    // The whole search fails on the runaway stretch; the first match stands before it.
    const std::string text = "x1 " + std::string(5000, 'a') + "b";
    // The first branch matches "x1" at 0; the second runs away on the a's that start at 3.
    // patternSearch then gives up the match it already had, while patternFirstMatch stops before
    // reaching the a's.
    const std::string pattern = "x(\\d)|(a+)+$";
    EXPECT_TRUE(patternSearch(text, pattern).empty());
    const auto first = patternFirstMatch(text, pattern);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->group(1), "1");
    EXPECT_FALSE(patternFirstMatch(text, "X(\\d)(").has_value());
    EXPECT_FALSE(patternFirstMatch(text, "y").has_value());
}

TEST(Patterns, RepeatedGroupOverALargeText) {
    std::string text;
    // Makes 250,000 pairs, so the group repeats that often in one match and has to stay within the
    // limits.
    while (text.size() < 500000) {
        text += "ab";
    }
    text += "c";
    EXPECT_EQ(patternSearch(text, "(?:a|b)*c").size(), 1u);
    const auto groups = perlSearch(text, "((?:ab)+)c");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].group(1).size(), text.size() - 1);
    // A default string_view has a null data pointer and no length, yet it still counts as a text
    // with one empty match.
    EXPECT_TRUE(patternSearch(std::string_view(), "x*").size() == 1);
}

TEST(Patterns, LargeOrdinaryPageMatches) {
    // Half a megabyte between the start of a lazy match and its end must stay inside the
    // limits.
    std::string page = "<div>";
    page.reserve(600000);
    while (page.size() < 500000) {
        page += "商品详情 some text \xE2\x80\x94 ";
    }
    const std::string search = "data-x=\"" + page + "\"";
    const auto lazy = patternSearch(search, "data-x=\"(.*?)\"");
    ASSERT_EQ(lazy.size(), 1u);
    EXPECT_EQ(lazy[0].group(1), page);

    // The line feed between the two copies is crossed by `[\s\S]`, and the match is about a
    // megabyte long.
    const std::string description = "href=\"\"" + page + "\n" + page + "\"\"";
    EXPECT_EQ(perlReplace(description, "href=\"\"([\\s\\S]*?)\"\"", "X"), "X");
}

TEST(Patterns, InvalidUtf8InSubjectDoesNotStopTheSearch) {
    // 0xFF never occurs in UTF-8, and E4 B8 is a three-byte character without its last byte. The
    // literal is split after \xFF because the "b" is a hex digit and would become part of the
    // escape.
    const std::string text =
        "a\xFF"
        "b1 \xE4\xB8 c2"s;
    EXPECT_EQ(values(patternSearch(text, "[a-z]\\d")), (std::vector<std::string>{"b1", "c2"}));
    // Each bad byte is a step of its own, giving empty matches at 0, 1 and 2.
    EXPECT_EQ(values(patternSearch("\xFF\xFF"s, "x*")), (std::vector<std::string>{"", "", ""}));
    // Bad bytes outside the matches are copied to the result as they are.
    EXPECT_EQ(perlReplace(text, "\\d", "#"),
              "a\xFF"
              "b# \xE4\xB8 c#"s);
}

TEST(Patterns, SharedCacheUnderConcurrentUse) {
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so no lock is needed, and the main thread reads the
    // counts only after the joins.
    std::vector<int> failures(5, 0);
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Distinct patterns per round keep the cache compiling while others read it.
                const std::string id = std::to_string(i % 40);
                // Forty different ids over 300 rounds bring each pattern back at least seven times
                // per thread, so both new and already used patterns are asked for while other
                // threads run.
                const auto found = patternSearch("id" + id + ";", "id(" + id + ");");
                if (found.size() != 1 || found[0].group(1) != id) {
                    ++failures[t];
                }
                if (perlReplace("x" + id, "x(\\d+)", "$1") != id) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(5, 0));
}

}  // namespace
}  // namespace quobix
