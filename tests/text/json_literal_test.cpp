/*
 * Hands JsonLiteral texts as web pages hold them, whole, damaged or oversized, and checks what its
 * nodes give back. A literal that is not complete still offers the members read before the
 * trouble, so complete() and the values are checked separately. A lookup that finds nothing gives
 * a null node, which lets lookups be chained without a test at each step.
 */
#include "text/json_literal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quobix {
namespace {

std::vector<std::string> memberNames(JsonNode node) {
    std::vector<std::string> names;
    for (const auto& [name, value] : node.members()) {
        names.push_back(name);
    }
    return names;
}

TEST(JsonLiteral, ReadsWhatPagesWrite) {
    // Bare numeric keys, a number written with trailing zeros, text after the literal.
    const JsonLiteral literal(
        R"({"skuWeight":{5931007583129:0.6000,5931007583130:1},"price":"12.50","n":12.50,)"
        R"("ok":true,"zh":"\u7ea2色","list":[1,"a",null]})(window);</script>)");
    // The text after the closing brace does not count against completeness.
    EXPECT_TRUE(literal.complete());
    const JsonNode root = literal.root();
    ASSERT_TRUE(root.isObject());
    EXPECT_EQ(memberNames(root.member("skuWeight")),
              (std::vector<std::string>{"5931007583129", "5931007583130"}));
    // Numbers keep their digits as written; passing through a double would lose the trailing zeros
    // of 0.6000.
    EXPECT_EQ(root.member("skuWeight").member("5931007583129").text(), "0.6000");
    EXPECT_EQ(root.member("price").text(), "12.50");
    EXPECT_EQ(root.member("n").text(), "12.50");
    EXPECT_EQ(root.member("ok").text(), "true");
    EXPECT_EQ(root.member("zh").text(), "红色");
    const std::vector<JsonNode> items = root.member("list").items();
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].text(), "1");
    EXPECT_EQ(items[1].text(), "a");
    EXPECT_TRUE(items[2].isNull());
    // Reads of what is not there give nothing.
    EXPECT_TRUE(root.member("missing").member("deeper").isNull());
    EXPECT_EQ(root.member("list").member("x").text(), "");
    EXPECT_TRUE(root.member("price").items().empty());
    EXPECT_EQ(root.member("skuWeight").text(), "");
}

TEST(JsonLiteral, MembersInTextOrder) {
    const JsonLiteral literal(R"({"蓝色":1,"红色":2,"b":3,"a":4,"b":5})");
    // The repeated "b" is listed once, at its later place and with its later value: 3 is gone and
    // 5 comes after the 4 of "a".
    EXPECT_EQ(memberNames(literal.root()), (std::vector<std::string>{"蓝色", "红色", "a", "b"}));
    EXPECT_EQ(literal.root().member("b").text(), "5");
}

TEST(JsonLiteral, FirstMembersAnywhereInTextOrder) {
    const JsonLiteral literal(
        R"({"a":{"unit":"箱","deep":{"title":"x"}},"unit":"件","list":[{"title":"y"}],"z":1})");
    // Results line up with the names asked, null where there is none. A member's inside is
    // searched before the next member, so "unit" is the 箱 within "a" rather than the outer 件, and
    // "title" is x rather than y.
    constexpr std::array<std::string_view, 4> kNames{"unit", "title", "z", "none"};
    const std::vector<JsonNode> found = literal.root().firstMembers(kNames);
    ASSERT_EQ(found.size(), 4U);
    EXPECT_EQ(found[0].text(), "箱");
    EXPECT_EQ(found[1].text(), "x");
    EXPECT_EQ(found[2].text(), "1");
    EXPECT_TRUE(found[3].isNull());
}

TEST(JsonLiteral, DamagedTextKeepsWhatWasRead) {
    struct Case {
        const char* name;
        std::string text;
        std::string title;  // the "title" member read
    };
    // Every bracket is closed, so only the depth can make this literal incomplete.
    const std::string deep = std::string(10000, '[') + std::string(10000, ']');
    // A member counts once its value is finished: 杯子 survives whatever breaks after it, while the
    // unterminated 杯 gives no title.
    const std::vector<Case> cases{
        {"broken off", R"({"title":"杯子","skuInfoMap":{"红色":{"canBookCount":)", "杯子"},
        {"invalid further on", R"({"title":"杯子","x":[1,2,,oops})", "杯子"},
        {"nested past the limit", R"({"title":"杯子","x":)" + deep + "}", "杯子"},
        {"not a literal at all", "function(){return 1;}", ""},
        {"empty", "", ""},
        {"a string unterminated", R"({"title":"杯)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonLiteral literal(c.text);
        EXPECT_FALSE(literal.complete());
        EXPECT_EQ(literal.root().member("title").text(), c.title);
    }
}

TEST(JsonLiteral, OnlyTheBoundedStartIsRead) {
    std::string text = R"({"title":"杯子","filler":")";
    // The filler alone uses up the limit, so its closing quote and "after" lie beyond what is
    // read.
    text.append(kMaxJsonLiteralBytes, 'x');
    text += R"(","after":1})";
    const JsonLiteral literal(text);
    EXPECT_FALSE(literal.complete());
    EXPECT_EQ(literal.root().member("title").text(), "杯子");
    EXPECT_TRUE(literal.root().member("after").isNull());
}

TEST(JsonLiteral, EscapedForAStringLiteral) {
    EXPECT_EQ(jsonEscaped("a\"b\\c\nd\x01红"), "a\\\"b\\\\c\\nd\\u0001红");
    // In quotes the escaped text is a literal whose root is a string, and reading it must undo
    // each escape.
    const JsonLiteral literal("\"" + jsonEscaped("a\"b\\c\nd\x01红") + "\"");
    EXPECT_EQ(literal.root().text(), "a\"b\\c\nd\x01红");
}

}  // namespace
}  // namespace quobix
