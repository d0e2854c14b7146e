/*
 * Picks single values out of script or attribute text by searching for a key, without parsing what
 * surrounds it. findMember locates the key, its separator and the start of the value, and returns
 * positions, so the reading functions must be given the same text. quoteAt works out how deeply a
 * quote is escaped; stringEnd uses that level to tell the closing quote from quotes inside the
 * string, and memberString uses it to decide how often to unescape. firstMemberNumber joins search
 * and reading, and moves on past members without a number.
 */
#include "text/script_members.h"

#include "text/markup_text.h"
#include "text/strings.h"

namespace quobix {
namespace {

// Deeper escaping than this is not data a page means to be read.
constexpr int kMaxEscapingLevel = 6;

constexpr std::string_view kEntityQuote = "&quot;";

bool isWordChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns text.size() when only blanks are left, so callers check the position before reading
// there.
std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) {
        ++pos;
    }
    return pos;
}

// Where the string that opened with `quote` at `start` ends (the position of its closing
// quote); npos when it does not end within the text. A quote mark closes the string when
// the backslashes before it are the quote's own: at level k that is a run whose length
// leaves 2^k − 1 over 2^(k+1) (the escaped quotes inside have more).
std::size_t stringEnd(std::string_view text, std::size_t start, const ScriptQuote& quote) {
    if (quote.entity) {
        return text.find(kEntityQuote, start);
    }
    // At level 0 the period is 2 and own is 0, so an even run of backslashes closes the string. At
    // level 1 they are 4 and 1: runs of 1 or 5 close it, while a run of 3 belongs to a quote
    // inside.
    const std::size_t period = std::size_t{2} << quote.backslashes;
    const std::size_t own = (std::size_t{1} << quote.backslashes) - 1;
    for (std::size_t pos = text.find(quote.mark, start); pos != std::string_view::npos;
         pos = text.find(quote.mark, pos + 1)) {
        std::size_t run = 0;
        // Counting stops at `start`, so backslashes outside the value are not taken for part of
        // the run.
        while (pos - run > start && text[pos - run - 1] == '\\') {
            ++run;
        }
        if (run % period == own) {
            return pos - static_cast<std::size_t>(quote.backslashes);
        }
    }
    return std::string_view::npos;
}

// Returns -1 for a character that is no hex digit, which lets hexUnit check and convert in one
// step.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
        return (c | 0x20) - 'a' + 10;
    }
    return -1;
}

// The four hex digits at `pos` as a code unit; -1 when they are not there.
long hexUnit(std::string_view text, std::size_t pos) {
    if (pos + 4 > text.size()) {
        return -1;
    }
    long unit = 0;
    for (std::size_t i = pos; i < pos + 4; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

}  // namespace

std::optional<ScriptQuote> quoteAt(std::string_view text, std::size_t pos) {
    // A position at or past the end is simply "no quote", so callers can pass one they have not
    // checked.
    if (pos >= text.size()) {
        return std::nullopt;
    }
    if (text.substr(pos, kEntityQuote.size()) == kEntityQuote) {
        return ScriptQuote{'"', 0, true, kEntityQuote.size()};
    }
    std::size_t run = 0;
    // The count stops at 64, one more than the 63 backslashes of the deepest accepted level, so a
    // longer run is refused without being read to its end.
    while (pos + run < text.size() && text[pos + run] == '\\' &&
           run < (std::size_t{1} << kMaxEscapingLevel)) {
        ++run;
    }
    if (pos + run >= text.size() || (text[pos + run] != '"' && text[pos + run] != '\'')) {
        return std::nullopt;
    }
    // A run of 2^k − 1 backslashes escapes a quote k levels deep.
    int level = 0;
    while (level <= kMaxEscapingLevel && (std::size_t{1} << level) - 1 < run) {
        ++level;
    }
    // Only runs of 0, 1, 3, 7, 15, 31 or 63 pass. A run of 2 lies between levels 1 and 2 and is no
    // quote.
    if (level > kMaxEscapingLevel || (std::size_t{1} << level) - 1 != run) {
        return std::nullopt;
    }
    // The second field is the level, not the count of backslashes: three backslashes and a quote
    // give level 2 and length 4.
    return ScriptQuote{text[pos + run], level, false, run + 1};
}

std::optional<ScriptMember> findMember(std::string_view text, std::string_view key,
                                       std::size_t from) {
    for (std::size_t pos = findIgnoreCase(text, key, from); pos != std::string_view::npos;
         pos = findIgnoreCase(text, key, pos + 1)) {
        // Keeps "id" from matching inside "uid". The character before the hit is looked at even
        // when it lies before `from`.
        if (pos > 0 && isWordChar(text[pos - 1])) {
            continue;
        }
        std::size_t next = pos + key.size();
        // Without a quote the key has to end here, so "id" does not match "idx".
        if (const auto closing = quoteAt(text, next)) {
            next += closing->length;
        } else if (next < text.size() && isWordChar(text[next])) {
            continue;
        }
        next = skipBlanks(text, next);
        if (next >= text.size() || (text[next] != ':' && text[next] != '=')) {
            continue;
        }
        ScriptMember member;
        member.keyPos = pos;
        member.separator = text[next];
        next = skipBlanks(text, next + 1);
        member.quote = quoteAt(text, next);
        // In `"id": "42"` keyPos is 1 and valuePos is 7, just past the opening quote. With nothing
        // after the separator valuePos equals text.size(), which the readers accept as an empty
        // value.
        member.valuePos = member.quote ? next + member.quote->length : next;
        return member;
    }
    return std::nullopt;
}

// Stricter than memberNumber: the digits must be the whole value, so an unquoted 12.5 or 12px
// gives "" here, where memberNumber gives "12.5" and "12". The result is a view into `text` and is
// valid only as long as that is.
std::string_view memberDigits(std::string_view text, const ScriptMember& member) {
    std::size_t end = member.valuePos;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    const std::string_view digits = text.substr(member.valuePos, end - member.valuePos);
    if (digits.empty()) {
        return {};
    }
    if (member.quote) {
        // A quoted value must have a quote right after its digits, which refuses "12 pcs".
        return quoteAt(text, end) ? digits : std::string_view();
    }
    return end < text.size() && (isWordChar(text[end]) || text[end] == '.') ? std::string_view()
                                                                            : digits;
}

std::string_view memberNumber(std::string_view text, const ScriptMember& member) {
    std::size_t end = member.valuePos;
    while (end < text.size() && isDigit(text[end])) {
        ++end;
    }
    // A value starting with a sign or a point has no number here either.
    if (end == member.valuePos) {
        return {};
    }
    // The point counts only when a digit follows: "3." gives "3", "3.5" gives "3.5" and "1.2.3"
    // gives "1.2".
    if (end + 1 < text.size() && text[end] == '.' && isDigit(text[end + 1])) {
        end += 2;
        while (end < text.size() && isDigit(text[end])) {
            ++end;
        }
    }
    return text.substr(member.valuePos, end - member.valuePos);
}

std::optional<std::string> memberString(std::string_view text, const ScriptMember& member) {
    if (!member.quote) {
        return std::nullopt;
    }
    const std::size_t end = stringEnd(text, member.valuePos, *member.quote);
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    std::string value(text.substr(member.valuePos, end - member.valuePos));
    if (member.quote->entity) {
        return decodeEntities(value);
    }
    if (member.separator == '=') {
        return decodeEntities(value);  // an attribute: references, not escapes
    }
    // One pass for the string itself and one for each level around it. At level 1 a quote inside
    // is written with three backslashes; the first pass leaves one, the second leaves the bare
    // quote.
    for (int level = 0; level <= member.quote->backslashes; ++level) {
        value = jsonUnescaped(value);
    }
    return value;
}

std::string jsonUnescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        // A backslash that ends the text has nothing to escape and is copied as it is.
        if (text[pos] != '\\' || pos + 1 >= text.size()) {
            out += text[pos++];
            continue;
        }
        const char kind = text[pos + 1];
        switch (kind) {
            case '"':
            case '\\':
            case '/':
            case '\'':
                out += kind;
                pos += 2;
                continue;
            case 'b':
                out += '\b';
                pos += 2;
                continue;
            case 'f':
                out += '\f';
                pos += 2;
                continue;
            case 'n':
                out += '\n';
                pos += 2;
                continue;
            case 'r':
                out += '\r';
                pos += 2;
                continue;
            case 't':
                out += '\t';
                pos += 2;
                continue;
            default:
                break;
        }
        const long unit = kind == 'u' ? hexUnit(text, pos + 2) : -1;
        if (unit < 0) {
            out += text[pos++];
            continue;
        }
        // Characters past U+FFFF arrive as two units: D83D and DE00 give 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The substr cannot throw, because hexUnit has already found text up to
        // pos + 6.
        if (unit >= 0xD800 && unit <= 0xDBFF && text.substr(pos + 6, 2) == "\\u") {
            const long low = hexUnit(text, pos + 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += utf8Of(
                    static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                pos += 12;
                continue;
            }
        }
        const std::string decoded = utf8Of(static_cast<char32_t>(unit));
        // A surrogate without its partner has no UTF-8 form and becomes U+FFFD. Only its own six
        // characters are consumed, so what follows is decoded separately.
        out += decoded.empty() ? std::string("\xEF\xBF\xBD") : decoded;
        pos += 6;
    }
    return out;
}

std::string firstMemberNumber(std::string_view text, std::string_view key) {
    for (auto member = findMember(text, key); member;
         member = findMember(text, key, member->keyPos + 1)) {
        const std::string_view number = memberNumber(text, *member);
        if (!number.empty()) {
            return std::string(number);
        }
    }
    return {};
}

}  // namespace quobix
