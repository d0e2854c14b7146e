#pragma once
// Members of the data a page carries, found by plain scanning: `"key":value` in script
// objects, also inside a JSON text that is itself a string (`\"key\":\"value\"`), single
// quotes, unquoted keys, and `key="value"` attributes. Pages nest such data at any depth and
// in several escapings at once, and can be tens of megabytes, so nothing here parses: every
// call looks at the text from a position onwards, once, without backtracking.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quobix {

// A quote as a page writes it: a quote mark with the backslashes that escape it (none in
// plain data, one for data inside a JSON string, three a level deeper), or "&quot;" in an
// attribute.
struct ScriptQuote {
    char mark = '"';         // '"' or '\''
    int backslashes = 0;     // the escaping level
    bool entity = false;     // written "&quot;"
    std::size_t length = 0;  // bytes the quote takes
};

// The quote at `pos`, std::nullopt when none starts there.
std::optional<ScriptQuote> quoteAt(std::string_view text, std::size_t pos);

struct ScriptMember {
    std::size_t keyPos = 0;            // where the key's name starts
    std::size_t valuePos = 0;          // where the value starts, after its opening quote
    char separator = ':';              // ':' in data, '=' in attributes and addresses
    std::optional<ScriptQuote> quote;  // the value's opening quote; none for a bare value
};

// The first member named `key` (ASCII letters without case) at or after `from`: the name
// standing alone (no letter, digit or "_" right before or after it, quotes aside), then ':'
// or '=' and the value.
std::optional<ScriptMember> findMember(std::string_view text, std::string_view key,
                                       std::size_t from = 0);

// The digits a member's value opens with, when they are the whole value: a quoted value
// ends at its quote, a bare one before a character that is no letter, digit, "_" or ".".
// "" otherwise.
std::string_view memberDigits(std::string_view text, const ScriptMember& member);

// The decimal number (digits, optionally a fraction) that a member's value opens with; ""
// when it opens with none.
std::string_view memberNumber(std::string_view text, const ScriptMember& member);

// A quoted member's text, its escapes undone (JSON escapes at each level of escaping, or the
// character references of an attribute); std::nullopt for a bare value or a string that
// does not end within `text`.
std::optional<std::string> memberString(std::string_view text, const ScriptMember& member);

// JSON string escapes undone once (\" \\ \/ \b \f \n \r \t \uXXXX with surrogate pairs); an
// unknown or broken escape stays as written.
std::string jsonUnescaped(std::string_view text);

// The first number that a member named `key` holds anywhere in `text`, "" when none does.
std::string firstMemberNumber(std::string_view text, std::string_view key);

}  // namespace quobix
