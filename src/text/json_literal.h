#pragma once
// Object literals that pages carry in their scripts, read as data. They are nearly JSON, but
// the marketplace's pages also write bare numeric keys ({5931007583129:0.6}), which a strict
// parser refuses whole; the reader here takes them, and single-quoted strings, comments and
// trailing commas as well. The parser library stays behind this header.
//
// Every read is bounded: the text is cut to kMaxJsonLiteralBytes (a current offer page's
// literal is a few hundred kilobytes) and nesting deeper than
// kMaxJsonLiteralDepth stops the parse. A literal that breaks off, nests too deep or turns
// invalid keeps what was read before that point, so a damaged page still gives the values
// that stand before the damage.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Json {
class Value;
}

namespace quobix {

inline constexpr std::size_t kMaxJsonLiteralBytes = 4u << 20;
inline constexpr int kMaxJsonLiteralDepth = 200;

struct JsonLiteralData;

// One value inside a parsed literal; valid while its JsonLiteral lives. A missing value (an
// absent member, an item past the end, a member of a non-object) is a null node, whose reads
// all give nothing.
class JsonNode {
public:
    JsonNode() = default;

    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;

    // The member of that name; a null node when absent or when this is not an object.
    JsonNode member(std::string_view name) const;
    // The object's members in the order the text writes them (a repeated name once, with its
    // last value); empty for anything else. Names are well-formed UTF-8, as text() gives.
    std::vector<std::pair<std::string, JsonNode>> members() const;
    // The array's items in order; empty for anything else.
    std::vector<JsonNode> items() const;
    // A string's text; a number as the text writes it ("12.50" stays "12.50"); "true" or
    // "false"; "" for null, objects and arrays. Always well-formed UTF-8: bad bytes and escapes
    // that name no character (a lone surrogate such as \udc00) read as U+FFFD, so a page's
    // data never carries bytes that no code page can write.
    std::string text() const;

    // For each name, the first member of that name anywhere under this value, first in the
    // order the text writes them (an outer member before what its value holds); a null node
    // for a name that is nowhere.
    std::vector<JsonNode> firstMembers(std::span<const std::string_view> names) const;

private:
    friend class JsonLiteral;
    JsonNode(const Json::Value* value, const JsonLiteralData* data)
        : m_value(value), m_data(data) {}

    const Json::Value* m_value = nullptr;
    const JsonLiteralData* m_data = nullptr;
};

class JsonLiteral {
public:
    // Parses the value that `text` opens with (after white space); what follows it is left
    // alone, so a literal can be read straight out of a script.
    explicit JsonLiteral(std::string_view text);
    ~JsonLiteral();
    JsonLiteral(const JsonLiteral&) = delete;
    JsonLiteral& operator=(const JsonLiteral&) = delete;

    // The whole value, or what of it was read before the text broke off or turned invalid.
    JsonNode root() const;
    // True when the value was read to its end.
    bool complete() const;

private:
    std::unique_ptr<JsonLiteralData> m_data;
};

// `text` as the body of a JSON string literal: quote, backslash and control characters
// escaped, everything else (UTF-8 included) as it is.
std::string jsonEscaped(std::string_view text);

}  // namespace quobix
