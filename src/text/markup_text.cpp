/*
 * Reduces page markup to plain UTF-8 text in a single forward pass. markupText drops tags and
 * folds white space, while decodeEntities leaves both alone; each hands an "&" it meets to
 * appendReference, so they agree on what a reference is. appendReference looks for the closing ";"
 * and asks referenceText for the decoded text, which for numeric references comes from utf8Of.
 * Along that path an empty string means "no such reference", and the "&" is then kept as ordinary
 * text.
 */
#include "text/markup_text.h"

#include <array>
#include <utility>

#include "text/strings.h"

namespace quobix {
namespace {

// The named references titles and listing entries carry.
constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kNamedEntities{{
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
    {"nbsp", " "},
    {"yen", "¥"},
    {"times", "×"},
    {"middot", "·"},
    {"hellip", "…"},
}};

// The longest reference "&...;" looked at; anything longer is text.
constexpr std::size_t kMaxReference = 12;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    // Setting bit 0x20 folds upper case onto lower: 'F' (0x46) becomes 'f' (0x66) and gives 5 + 10
    // = 15. The caller has to check isHexDigit first, as other characters give a meaningless
    // number.
    return (c | 0x20) - 'a' + 10;
}

// The text of the reference whose name (between "&" and ";") is `name`; "" when unknown.
std::string referenceText(std::string_view name) {
    if (name.size() >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty()) {
            return {};
        }
        char32_t value = 0;
        for (const char c : digits) {
            if (hex ? !isHexDigit(c) : !(c >= '0' && c <= '9')) {
                return {};
            }
            value = value * (hex ? 16u : 10u) + static_cast<char32_t>(hex ? hexValue(c) : c - '0');
            // Tested after each digit, so the next multiplication by 16 cannot overflow 32 bits.
            if (value > 0x10FFFF) {
                return {};
            }
        }
        // Zero is turned away here because utf8Of would return one NUL byte for it, which counts
        // as a successful decoding. Surrogates need no test: utf8Of returns "" for them.
        return value == 0 ? std::string() : utf8Of(value);
    }
    const std::string lowered = toLowerAscii(name);
    for (const auto& [entity, text] : kNamedEntities) {
        if (lowered == entity) {
            return std::string(text);
        }
    }
    return {};
}

// Appends the reference at `text[pos]` ("&") decoded and returns the bytes it took, or
// appends "&" alone and returns 1 when none is there.
std::size_t appendReference(std::string_view text, std::size_t pos, std::string& out) {
    // Looked for within reach only, so that a page of "&" without ";" stays one pass.
    const std::size_t end = text.substr(0, pos + 2 + kMaxReference).find(';', pos + 1);
    if (end != std::string_view::npos) {
        // The ";" is accepted up to pos + 13, so the name passed on has at most 12 bytes.
        const std::string decoded = referenceText(text.substr(pos + 1, end - pos - 1));
        if (!decoded.empty()) {
            out += decoded;
            return end + 1 - pos;
        }
    }
    out += '&';
    // Only the "&" is used up, so the caller scans what follows afresh: "&&lt;" becomes "&<",
    // although the first "&" also found that ";".
    return 1;
}

}  // namespace

std::string utf8Of(char32_t codePoint) {
    std::string out;
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // The lead byte takes the bits above the low six: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80
        // | 0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            return {};
        }
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}

std::string decodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        if (text[pos] == '&') {
            // Decoded text goes straight to the output and is not scanned again, so "&amp;lt;"
            // becomes "&lt;" and not "<".
            pos += appendReference(text, pos, out);
        } else {
            out += text[pos++];
        }
    }
    return out;
}

std::string markupText(std::string_view markup) {
    std::string out;
    out.reserve(markup.size());
    // White space is only noted here and written by put when more text follows. A run therefore
    // becomes one space, and none is written at the start or the end.
    bool pendingSpace = false;
    const auto put = [&](std::string_view piece) {
        if (pendingSpace && !out.empty()) {
            out += ' ';
        }
        pendingSpace = false;
        out += piece;
    };
    for (std::size_t pos = 0; pos < markup.size();) {
        const char c = markup[pos];
        if (c == '<') {
            const std::size_t close = markup.find('>', pos + 1);
            if (close == std::string_view::npos) {
                break;
            }
            // A tag neither adds a space nor clears a pending one: "a<b>b" gives "ab", "a <b> b"
            // gives "a b".
            pos = close + 1;
        } else if (isSpace(c)) {
            pendingSpace = true;
            ++pos;
        } else if (c == '&') {
            std::string decoded;
            pos += appendReference(markup, pos, decoded);
            // "&nbsp;" and "&#32;" both decode to a plain space and join the surrounding white
            // space run.
            if (decoded == " ") {
                pendingSpace = true;
            } else {
                put(decoded);
            }
        } else {
            // Copies a whole stretch of plain text at once. The stop set has to match the branches
            // above: a character listed here but not handled there would give an empty piece, and
            // pos would stop advancing.
            const std::size_t next = markup.find_first_of("<&\t\n\v\f\r ", pos);
            const std::size_t end = next == std::string_view::npos ? markup.size() : next;
            put(markup.substr(pos, end - pos));
            pos = end;
        }
    }
    return trim(out);
}

}  // namespace quobix
