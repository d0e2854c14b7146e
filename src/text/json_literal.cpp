/*
 * Parses an object literal out of page script text with JsonCpp and lets callers walk the result
 * through light nodes. The JsonLiteral constructor does all the parsing and keeps both the tree
 * and its own copy of the text. Each node is a pair of pointers into that data, so reading copies
 * no subtree, and nodes must not outlive the literal. The copied text is needed later too: value
 * offsets index into it, both to restore the written order of members and to return numbers
 * exactly as spelled. The escaping function at the end shares nothing with the parser.
 */
#include "text/json_literal.h"

#include <json/json.h>

#include <algorithm>
#include <exception>

#include "text/utf8.h"

namespace quobix {

struct JsonLiteralData {
    std::string source;  // the text parsed, for numbers as it writes them
    Json::Value root;
    bool complete = false;
};

namespace {

Json::CharReaderBuilder lenientReader() {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["allowTrailingCommas"] = true;
    builder["allowNumericKeys"] = true;
    builder["allowSingleQuotes"] = true;
    builder["allowSpecialFloats"] = true;
    // The value may be a bare string or number, not just an object or array.
    builder["strictRoot"] = false;
    // Parsing stops after the first value, so script code behind it does not count as an error.
    builder["failIfExtra"] = false;
    builder["collectComments"] = false;
    // JsonCpp reports nesting beyond this limit by throwing, not by returning false, hence the try
    // block around the parse.
    builder["stackLimit"] = kMaxJsonLiteralDepth;
    return builder;
}

// Members in text order: the library keeps them sorted by name, but each value knows where
// the text put it.
std::vector<std::pair<std::string, const Json::Value*>> orderedMembers(const Json::Value& value) {
    std::vector<std::pair<std::string, const Json::Value*>> members;
    if (!value.isObject()) {
        return members;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        members.emplace_back(it.name(), &*it);
    }
    std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
        return a.second->getOffsetStart() < b.second->getOffsetStart();
    });
    return members;
}

}  // namespace

JsonLiteral::JsonLiteral(std::string_view text) : m_data(std::make_unique<JsonLiteralData>()) {
    // The copy must be made before parsing, because the offsets in the tree count from its first
    // byte. A value that runs past the cut reads as broken off.
    m_data->source = std::string(text.substr(0, kMaxJsonLiteralBytes));
    const Json::CharReaderBuilder builder = lenientReader();
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const char* begin = m_data->source.data();
    std::string errors;
    try {
        m_data->complete =
            reader->parse(begin, begin + m_data->source.size(), &m_data->root, &errors);
    } catch (const std::exception&) {
        // Nested past the depth limit: what was read so far stays.
        m_data->complete = false;
    }
}

// Defined here because the header only declares JsonLiteralData, and unique_ptr needs the complete
// type to delete it.
JsonLiteral::~JsonLiteral() = default;

JsonNode JsonLiteral::root() const {
    return {&m_data->root, m_data.get()};
}

bool JsonLiteral::complete() const {
    return m_data->complete;
}

bool JsonNode::isNull() const {
    return m_value == nullptr || m_value->isNull();
}

bool JsonNode::isObject() const {
    return m_value != nullptr && m_value->isObject();
}

bool JsonNode::isArray() const {
    return m_value != nullptr && m_value->isArray();
}

bool JsonNode::isString() const {
    return m_value != nullptr && m_value->isString();
}

bool JsonNode::isNumber() const {
    return m_value != nullptr && m_value->isNumeric();
}

// The name is compared with the raw key bytes. A key that members() had to repair with U+FFFD is
// therefore not found under its repaired name.
JsonNode JsonNode::member(std::string_view name) const {
    if (!isObject()) {
        return {};
    }
    const Json::Value* found = m_value->find(name.data(), name.data() + name.size());
    return found == nullptr ? JsonNode() : JsonNode(found, m_data);
}

std::vector<std::pair<std::string, JsonNode>> JsonNode::members() const {
    std::vector<std::pair<std::string, JsonNode>> result;
    if (m_value == nullptr) {
        return result;
    }
    for (auto& [name, value] : orderedMembers(*m_value)) {
        result.emplace_back(sanitizeUtf8(name), JsonNode(value, m_data));
    }
    return result;
}

std::vector<JsonNode> JsonNode::items() const {
    std::vector<JsonNode> result;
    if (!isArray()) {
        return result;
    }
    for (const Json::Value& item : *m_value) {
        result.push_back(JsonNode(&item, m_data));
    }
    return result;
}

std::string JsonNode::text() const {
    if (m_value == nullptr) {
        return {};
    }
    if (m_value->isString()) {
        const char* begin = nullptr;
        const char* end = nullptr;
        // Taking both ends keeps a string whole even when it contains a zero byte.
        m_value->getString(&begin, &end);
        return begin == nullptr
                   ? std::string()
                   : sanitizeUtf8(std::string_view(begin, static_cast<std::size_t>(end - begin)));
    }
    if (m_value->isBool()) {
        return m_value->asBool() ? "true" : "false";
    }
    if (m_value->isNumeric()) {
        const auto start = static_cast<std::size_t>(m_value->getOffsetStart());
        const auto limit = static_cast<std::size_t>(m_value->getOffsetLimit());
        const std::string& source = m_data->source;
        // The offsets form a half-open range: in {"a":12.50} the number spans 5 to 10, giving
        // "12.50". A range that does not fit the text gives "".
        if (start < limit && limit <= source.size()) {
            return source.substr(start, limit - start);
        }
    }
    return {};
}

// Results line up with `names` by index. An empty name never matches, since unnamed entries are
// skipped, and it keeps the walk going through the whole tree.
std::vector<JsonNode> JsonNode::firstMembers(std::span<const std::string_view> names) const {
    std::vector<JsonNode> found(names.size());
    if (m_value == nullptr) {
        return found;
    }
    std::size_t missing = names.size();
    // Depth first in text order: a member's name is looked at before what its value holds,
    // and both before the next member. The depth is bounded by the parse.
    struct Pending {
        std::string name;  // "" for the starting value and array items
        const Json::Value* value;
    };
    std::vector<Pending> stack{{{}, m_value}};
    while (!stack.empty() && missing > 0) {
        Pending next = std::move(stack.back());
        stack.pop_back();
        if (!next.name.empty()) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                // Tests the pointer, not isNull(), so a member written as null counts as found and
                // a later one does not replace it. A name listed twice fills both slots.
                if (found[i].m_value == nullptr && names[i] == next.name) {
                    found[i] = JsonNode(next.value, m_data);
                    --missing;
                }
            }
        }
        if (next.value->isObject()) {
            auto members = orderedMembers(*next.value);
            // Pushed last to first so that the first member is popped first. For
            // {"a":{"x":1},"x":2}, "a" is popped and pushes its inner "x", which is then reached
            // before the outer one, so "x" gives 1.
            for (auto it = members.rbegin(); it != members.rend(); ++it) {
                stack.push_back({std::move(it->first), it->second});
            }
        } else if (next.value->isArray()) {
            // The index is unsigned, so it counts from size down to 1 and reads i - 1; an empty
            // array pushes nothing.
            for (Json::ArrayIndex i = next.value->size(); i > 0; --i) {
                stack.push_back({{}, &(*next.value)[i - 1]});
            }
        }
    }
    return found;
}

std::string jsonEscaped(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    escaped += "\\u00";
                    escaped += kHex[byte >> 4];
                    escaped += kHex[byte & 0x0F];
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

}  // namespace quobix
