#pragma once
// Small text operations with the product's exact rules.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quobix {

// Leading and trailing ASCII spaces and full-width spaces (U+3000) removed; CR, LF and TAB
// stay.
std::string trim(std::string_view text);

// The leading decimal number of a text (leading spaces skipped, optional sign, digits with
// an optional fraction and an optional exponent such as "e-3"); 0 when the text does not
// start with one.
double readNumber(std::string_view text);

// Pieces between separators; empty pieces between two separators are kept, an empty last
// piece is dropped. An empty text gives no pieces. An empty separator gives the whole text.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// Number of LF characters plus one.
std::size_t lineCount(std::string_view text);

// Every occurrence replaced, left to right, case-sensitive. An empty `from` changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// The same with ASCII letters compared without case. Bytes of multi-byte characters are
// compared exactly, so a Chinese character is never altered by a case-less replacement.
std::string replaceAllIgnoreCase(std::string_view text, std::string_view from, std::string_view to);

// Position of `needle` at or after `start`, ASCII letters without case; npos when absent.
std::size_t findIgnoreCase(std::string_view text, std::string_view needle, std::size_t start = 0);

std::string toLowerAscii(std::string_view text);

bool startsWith(std::string_view text, std::string_view prefix);

// True for a non-empty run of ASCII digits only: the form of the marketplace's ids.
bool isAsciiDigits(std::string_view text);

}  // namespace quobix
