/*
 * Answers questions about a category's property list by running patterns over its JSON text,
 * without parsing it. In Indexed mode the constructor records where aliases, names and property
 * ids start, and search then tries a pattern at the recorded offsets alone; in Scan mode it runs
 * over the whole list. The index is a shortcut that must not change an answer, so each look-up
 * tells search whether its texts allow it, and the full pattern still checks each candidate. Sale
 * flags are separate: their names are gathered once and compared exactly.
 */
#include "harvest/taobao/property_lookups.h"

#include <algorithm>

#include "text/strings.h"
#include "text/utf8.h"

namespace quobix {
namespace {

constexpr std::string_view kValueAliasStart = "name_alias\":\"";
constexpr std::string_view kNameStart = "name\":\"";
constexpr std::string_view kPropertyIdStart = "pid\":";
// Follows a property name inside a value's entry, beginning with the quote that closes the name.
// The captured group includes the colon, so a vid of 28320 comes out as ":28320".
constexpr std::string_view kValueTail = "\",\"sort_order\":.*?,\"status\":\".*?\",\"vid\"(:\\d*?)}";
constexpr std::string_view kAnyPropertyName = ",\"prop_name\":\".*?";
constexpr std::string_view kSaleFlagStart = "\"is_color_prop\":";

// An empty text passes too. That agrees with the index, where a pid field without digits is filed
// under the empty key.
bool isDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether a spliced text, once escaped, matches only itself (letter case aside) and ends
// where the list's text ends, at a double quote: the index can then find its matches.
bool isLiteral(std::string_view text) {
    return text.find_first_of("\\^$?{}\"") == std::string_view::npos;
}

// A backslash could turn an escape into a literal backslash and free what followed it.
bool keepsStructure(std::string_view text) {
    return text.find('\\') == std::string_view::npos;
}

// A key under which texts equal apart from letter case (as the case-less pattern search
// compares them, character by character) fall together: ASCII letters folded, with the two
// other characters that match ASCII letters (KELVIN SIGN, LONG S); characters without case
// (ASCII non-letters, CJK, kana, Hangul, full-width digits and punctuation) kept; any other
// character stands as one placeholder, which matches more than it needs to and never less.
std::string foldKey(std::string_view text) {
    std::string key;
    key.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = utf8SequenceLength(text.substr(at));
        if (length == 0) {
            // A byte that starts no valid sequence gets its own mark, and the loop moves on by one
            // byte so that it always ends.
            key += '\x02';
            ++at;
            continue;
        }
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
        char32_t code = 0;
        // Puts the code point together from the payload bits. For 红, bytes E7 BA A2, this gives
        // 0x7000 + 0xE80 + 0x22 = 0x7EA2, which falls in the range kept as it is.
        switch (length) {
            case 1:
                code = byte(0);
                break;
            case 2:
                code = (char32_t{byte(0)} & 0x1F) << 6 | (byte(1) & 0x3F);
                break;
            case 3:
                code = (char32_t{byte(0)} & 0x0F) << 12 | (char32_t{byte(1)} & 0x3F) << 6 |
                       (byte(2) & 0x3F);
                break;
            default:
                code = (char32_t{byte(0)} & 0x07) << 18 | (char32_t{byte(1)} & 0x3F) << 12 |
                       (char32_t{byte(2)} & 0x3F) << 6 | (byte(3) & 0x3F);
                break;
        }
        const auto within = [code](char32_t first, char32_t last) {
            return code >= first && code <= last;
        };
        if (code < 0x80) {
            key += static_cast<char>(code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code);
        } else if (code == 0x212A) {
            key += 'k';
        } else if (code == 0x017F) {
            key += 's';
        } else if (within(0x3000, 0x9FFF) || within(0xAC00, 0xD7A3) || within(0xF900, 0xFAFF) ||
                   within(0xFE30, 0xFE4F) || within(0xFF01, 0xFF20) || within(0xFF3B, 0xFF40) ||
                   within(0xFF5B, 0xFFEF)) {
            // The gaps between the full-width ranges are the full-width Latin letters, which have
            // case and so take the placeholder below.
            key.append(text.substr(at, length));
        } else {
            // "É" and "é" both become this byte and share a key. Unrelated characters share it
            // too, which costs extra candidates but no wrong result, since the pattern is still
            // run on them.
            key += '\x01';
        }
        at += length;
    }
    return key;
}

// The anchor text as the list writes it: a slash in its JSON form.
std::string listForm(std::string_view text) {
    return replaceAll(text, "/", "\\/");
}

}  // namespace

// A slash becomes an escaped backslash plus an escaped slash, because the list writes it as \/ in
// JSON. "A/B(1)" turns into A\\\/B\(1\). Characters outside the cases pass unchanged; the ones
// among them with a pattern meaning are those isLiteral keeps away from the index.
std::string escapeForLookup(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size() + 8);
    for (const char c : text) {
        switch (c) {
            case '/':
                escaped += "\\\\\\/";
                break;
            case '(':
            case ')':
            case '+':
            case '*':
            case '.':
            case '[':
            case ']':
            case '|':
                escaped += '\\';
                escaped += c;
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

const std::array<std::string, kSaleFlagCount>& saleFlagStrings() {
    static const std::array<std::string, kSaleFlagCount> flags = [] {
        std::array<std::string, kSaleFlagCount> made;
        for (std::size_t i = 0; i < kSaleFlagCount; ++i) {
            // The index encodes the three varying fields: from 4 on is_color_prop is true, even
            // numbers have is_input_prop true, and the upper two of each four have must true. Flag
            // 6 is therefore colour, input and must; flag 5 is colour alone.
            const bool colour = i >= 4;
            const bool input = i % 2 == 0;
            const bool must = i % 4 >= 2;
            made[i] = std::string("\"is_color_prop\":") + (colour ? "true" : "false") +
                      ",\"is_enum_prop\":true,\"is_input_prop\":" + (input ? "true" : "false") +
                      ",\"is_item_prop\":false,\"is_key_prop\":false,\"is_sale_prop\":true,"
                      "\"multi\":true,\"must\":" +
                      (must ? "true" : "false") + ",\"name\":\"";
        }
        return made;
    }();
    return flags;
}

// The recorded offsets point into m_list, so the list must be in place before indexing and must
// not change afterwards.
PropertyLookups::PropertyLookups(std::string list, Mode mode)
    : m_list(std::move(list)), m_mode(mode) {
    if (m_mode == Mode::Indexed) {
        indexStarts(kValueAliasStart, Anchor::ValueAlias, m_valueAliases);
        indexStarts(kNameStart, Anchor::Name, m_names);
        indexStarts(kPropertyIdStart, Anchor::PropertyId, m_propertyIds);
    }
    indexSaleFlags();
}

// Files each start under the text that follows it. The literals also match inside longer field
// names, such as name":" in "prop_name":" or pid": in "parent_pid":, and those offsets are kept,
// because a pattern search over the whole list would consider them too.
void PropertyLookups::indexStarts(std::string_view literal, Anchor anchor, Positions& positions) {
    // The pattern search itself finds the starts, so they are the ones the look-ups'
    // case-less patterns would find.
    for (const Match& match : patternSearch(m_list, literal)) {
        const std::size_t after = match.offset + match.value.size();
        std::size_t end = after;
        if (anchor == Anchor::PropertyId) {
            // Takes the whole run of digits, so pid 20000 is never filed under 2000. The look-up
            // patterns agree, as they require a comma right after the id.
            while (end < m_list.size() && m_list[end] >= '0' && m_list[end] <= '9') {
                ++end;
            }
            positions[m_list.substr(after, end - after)].push_back(match.offset);
            continue;
        }
        // Without a closing quote find returns npos, and the minimum makes the text run to the end
        // of the list.
        end = std::min(m_list.find('"', after), m_list.size());
        positions[foldKey(std::string_view(m_list).substr(after, end - after))].push_back(
            match.offset);
    }
}

void PropertyLookups::indexSaleFlags() {
    // Every flag string begins with the same field, so every occurrence of one begins at an
    // occurrence of that field.
    const std::string_view list(m_list);
    for (std::size_t at = list.find(kSaleFlagStart); at != std::string_view::npos;
         at = list.find(kSaleFlagStart, at + 1)) {
        for (std::size_t flag = 0; flag < kSaleFlagCount; ++flag) {
            const std::string& prefix = saleFlagStrings()[flag];
            // Close to the end of the list substr returns a shorter piece, which cannot equal the
            // prefix.
            if (list.substr(at, prefix.size()) != prefix) {
                continue;
            }
            const std::size_t nameStart = at + prefix.size();
            const std::size_t quote = list.find('"', nameStart);
            if (quote != std::string_view::npos) {
                m_saleFlagNames[flag].emplace(list.substr(nameStart, quote - nameStart));
            }
        }
    }
}

std::vector<Match> PropertyLookups::search(const std::string& pattern, Anchor anchor,
                                           std::string_view anchorText, bool indexable) const {
    // Scan mode has to leave here, since its position maps were never filled and each look-up
    // would seem to find nothing.
    if (m_mode == Mode::Scan || !indexable) {
        return patternSearch(m_list, pattern);
    }
    const Positions* positions = &m_propertyIds;
    std::string key(anchorText);
    if (anchor != Anchor::PropertyId) {
        positions = anchor == Anchor::ValueAlias ? &m_valueAliases : &m_names;
        // The key has to be built as indexStarts built it from the list: slash as \/, then folded.
        // "A/B" is looked up as "a\/b".
        key = foldKey(listForm(anchorText));
    }
    const auto found = positions->find(key);
    // No key means no start in the list could match, so the pattern need not run. This holds only
    // while foldKey gives the same key to all texts that the case-less search treats as equal.
    if (found == positions->end()) {
        return {};
    }
    return patternSearchAt(m_list, pattern, found->second);
}

// The first group is the property id, the second the value id with its colon. Only the value must
// be literal, because it fixes where a match starts; the name stands later in the pattern, where
// the full match checks it, so a backslash is all that rules it out.
std::vector<Match> PropertyLookups::exactValue(std::string_view name,
                                               std::string_view value) const {
    const std::string pattern = std::string(kValueAliasStart) + escapeForLookup(value) +
                                "\",\"pid\":(\\d*?),\"prop_name\":\"" + escapeForLookup(name) +
                                std::string(kValueTail);
    return search(pattern, Anchor::ValueAlias, value, isLiteral(value) && keepsStructure(name));
}

std::vector<Match> PropertyLookups::propertiesNamed(std::string_view name) const {
    const std::string pattern = std::string(kNameStart) + escapeForLookup(name) +
                                "\",\"parent_pid\":\\d*?,\"parent_vid\":\\d*?,\"pid\":(\\d*?),";
    return search(pattern, Anchor::Name, name, isLiteral(name));
}

std::vector<Match> PropertyLookups::parentsOf(std::string_view name) const {
    const std::string pattern =
        std::string(kNameStart) + escapeForLookup(name) + "\",\"parent_pid\":(\\d*?),";
    return search(pattern, Anchor::Name, name, isLiteral(name));
}

// The parent ids go into the pattern unescaped, so anything but digits in them sends the look-up
// to the full scan.
std::vector<Match> PropertyLookups::childProperty(std::string_view name, std::string_view parentId,
                                                  std::string_view parentValue) const {
    const std::string pattern = std::string(kNameStart) + escapeForLookup(name) +
                                "\",\"parent_pid\":" + std::string(parentId) +
                                ",\"parent_vid\":" + std::string(parentValue) + ",\"pid\":(\\d*?),";
    return search(pattern, Anchor::Name, name,
                  isLiteral(name) && isDigits(parentId) && isDigits(parentValue));
}

std::vector<Match> PropertyLookups::valueOfProperty(std::string_view value,
                                                    std::string_view propertyId,
                                                    bool propertyGroup) const {
    // The parentheses add the property id as first group and move the value id to second, the same
    // layout as in exactValue. Without them the value id is the first group.
    const std::string id =
        propertyGroup ? "(" + std::string(propertyId) + ")" : std::string(propertyId);
    const std::string pattern = std::string(kValueAliasStart) + escapeForLookup(value) +
                                "\",\"pid\":" + id + std::string(kAnyPropertyName) +
                                std::string(kValueTail);
    return search(pattern, Anchor::ValueAlias, value, isLiteral(value) && isDigits(propertyId));
}

std::vector<Match> PropertyLookups::valuesOfProperty(std::string_view propertyId) const {
    const std::string pattern = std::string(kPropertyIdStart) + std::string(propertyId) +
                                std::string(kAnyPropertyName) + std::string(kValueTail);
    return search(pattern, Anchor::PropertyId, propertyId, isDigits(propertyId));
}

bool PropertyLookups::hasSaleFlag(std::size_t flag, std::string_view name) const {
    if (flag >= kSaleFlagCount) {
        return false;
    }
    // Indexed names end at their first quote, so a name that contains one cannot be in the set and
    // is searched for in the text. Both ways compare letter case exactly, unlike the pattern
    // look-ups.
    if (m_mode == Mode::Scan || name.find('"') != std::string_view::npos) {
        return m_list.find(saleFlagStrings()[flag] + std::string(name) + "\"") != std::string::npos;
    }
    return m_saleFlagNames[flag].contains(std::string(name));
}

}  // namespace quobix
