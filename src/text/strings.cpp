/*
 * Byte-level text operations that leave multi-byte characters whole: trimming, number reading,
 * splitting, counting lines, searching and replacing. Case is folded for ASCII letters only,
 * through one helper that the case-less search and the lowercasing share, so the outcome doesn't
 * depend on the locale. Both replacement functions run the same loop and differ only in the search
 * they hand it. Results are new strings or plain values, and no state is kept between calls.
 */
#include "text/strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace quobix {

namespace {

constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";  // U+3000

// Bytes from 0x80 up fall outside 'A' to 'Z' whether char is signed or not, so the bytes of
// multi-byte characters come back unchanged.
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The caller must make sure that pos + needle.size() does not pass the end of `text`; nothing is
// checked here.
bool equalsIgnoreCaseAt(std::string_view text, std::size_t pos, std::string_view needle) {
    for (std::size_t i = 0; i < needle.size(); ++i) {
        if (foldAscii(text[pos + i]) != foldAscii(needle[i])) {
            return false;
        }
    }
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::string trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Each pass tests for both kinds of space, so a mixed run such as space, U+3000, space goes
    // completely. The three-byte space is compared inside the remaining window, which keeps
    // `begin` from passing `end`.
    for (;;) {
        if (begin < end && text[begin] == ' ') {
            ++begin;
        } else if (text.substr(begin, end - begin).starts_with(kIdeographicSpace)) {
            begin += kIdeographicSpace.size();
        } else {
            break;
        }
    }
    // The same from the back. A text of spaces alone has already shrunk to begin == end, so
    // nothing more is taken and the result is "".
    for (;;) {
        if (end > begin && text[end - 1] == ' ') {
            --end;
        } else if (text.substr(begin, end - begin).ends_with(kIdeographicSpace)) {
            end -= kIdeographicSpace.size();
        } else {
            break;
        }
    }
    return std::string(text.substr(begin, end - begin));
}

// Copies the accepted characters into a form from_chars reads and applies the sign last. "
// -.5e-3x" becomes "0.5e-3" with `negative` set, giving -0.0005; the "x" is ignored.
double readNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    // Counts digits without moving `pos`, so the caller can look past a "." or an exponent mark
    // before deciding to take it. It gives 0 at the end of the text.
    const auto digitsFrom = [&](std::size_t from) {
        std::size_t to = from;
        while (to < text.size() && isDigit(text[to])) {
            ++to;
        }
        return to - from;
    };
    // from_chars takes neither a sign nor a bare "." on either side, so the number is
    // rebuilt as integer digits, optional fraction digits and optional exponent.
    const std::size_t integerDigits = digitsFrom(pos);
    std::string number(integerDigits == 0 ? "0" : "");
    number.append(text.substr(pos, integerDigits));
    pos += integerDigits;
    std::size_t fractionDigits = 0;
    if (pos < text.size() && text[pos] == '.') {
        fractionDigits = digitsFrom(pos + 1);
        // A point counts with digits on at least one side: "5." and ".5" are numbers, a lone "."
        // is not.
        if (integerDigits > 0 || fractionDigits > 0) {
            number += '.';
            number.append(text.substr(pos + 1, fractionDigits));
            pos += 1 + fractionDigits;
        }
    }
    // Must come before the conversion: `number` already holds the "0" put in for missing integer
    // digits, although the text had none.
    if (integerDigits == 0 && fractionDigits == 0) {
        return 0.0;
    }
    if (number.back() == '.') {
        number += '0';
    }
    bool negativeExponent = false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exponentPos = pos + 1;
        if (exponentPos < text.size() && (text[exponentPos] == '+' || text[exponentPos] == '-')) {
            ++exponentPos;
        }
        // An exponent mark without digits is left out, so "3em" reads as 3.
        const std::size_t exponentDigits = digitsFrom(exponentPos);
        if (exponentDigits > 0) {
            // exponentPos - 1 is the sign when one was written, otherwise the "e" itself, so the
            // comparison holds for "e-3" but not for "e3".
            negativeExponent = text[exponentPos - 1] == '-';
            number.append(text.substr(pos, exponentPos - pos + exponentDigits));
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // As strtod would: too large reads as infinity, too small as zero.
        value = negativeExponent ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> pieces;
    if (text.empty()) {
        return pieces;
    }
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    std::size_t begin = 0;
    for (;;) {
        const std::size_t found = text.find(separator, begin);
        if (found == std::string_view::npos) {
            // Nothing is left after a closing separator, so no piece is added: "a,,b," split at
            // "," gives "a", "" and "b", while "," alone gives one empty piece.
            if (begin < text.size()) {
                pieces.emplace_back(text.substr(begin));
            }
            break;
        }
        pieces.emplace_back(text.substr(begin, found - begin));
        begin = found + separator.size();
    }
    return pieces;
}

// An empty text counts as one line and "a\n" as two. CR is not counted, so a CR LF pair adds one.
std::size_t lineCount(std::string_view text) {
    std::size_t count = 1;
    for (char c : text) {
        if (c == '\n') {
            ++count;
        }
    }
    return count;
}

namespace {

// Every occurrence that `find(text, from, start)` reports, replaced left to right.
template <typename Find>
std::string replaceEvery(std::string_view text, std::string_view from, std::string_view to,
                         Find find) {
    // An empty `from` would be found at `begin` again and again without moving it, and the loop
    // would never end.
    if (from.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t begin = 0;
    for (;;) {
        const std::size_t found = find(text, from, begin);
        if (found == std::string_view::npos) {
            break;
        }
        out.append(text.substr(begin, found - begin));
        out.append(to);
        // The search goes on in the source text behind the match, so inserted text is never
        // searched: "a" replaced by "aa" turns "aba" into "aabaa".
        begin = found + from.size();
    }
    out.append(text.substr(begin));
    return out;
}

}  // namespace

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    return replaceEvery(
        text, from, to,
        [](std::string_view t, std::string_view f, std::size_t start) { return t.find(f, start); });
}

std::string replaceAllIgnoreCase(std::string_view text, std::string_view from,
                                 std::string_view to) {
    return replaceEvery(text, from, to, findIgnoreCase);
}

// Works on UTF-8 bytes: an ASCII byte never occurs inside a multi-byte character, and a
// needle made of whole characters can only match at a character boundary, so folding ASCII
// letters alone can never pair half of a Chinese character with a Latin letter.
std::size_t findIgnoreCase(std::string_view text, std::string_view needle, std::size_t start) {
    if (start > text.size()) {
        return std::string_view::npos;
    }
    // Must precede needle.front(), which needs at least one character.
    if (needle.empty()) {
        return start;
    }
    // Keeps the unsigned subtraction for `last` from wrapping round to a huge position.
    if (needle.size() > text.size()) {
        return std::string_view::npos;
    }
    const char first = foldAscii(needle.front());
    const std::size_t last = text.size() - needle.size();
    // `last` is the final position where the whole needle still fits, which is what
    // equalsIgnoreCaseAt relies on. A `start` beyond it skips the loop and gives npos.
    for (std::size_t pos = start; pos <= last; ++pos) {
        if (foldAscii(text[pos]) == first && equalsIgnoreCaseAt(text, pos, needle)) {
            return pos;
        }
    }
    return std::string_view::npos;
}

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = foldAscii(c);
    }
    return out;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.starts_with(prefix);
}

// all_of holds for an empty range, so emptiness is ruled out separately.
bool isAsciiDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace quobix
