#pragma once
// UTF-8 byte-level helpers shared by the text module.

#include <cstddef>
#include <string>
#include <string_view>

namespace quobix {

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Length in bytes of the well-formed UTF-8 character at the start of `text` (1 to 4), or
// 0 when the bytes there do not form one (stray continuation byte, overlong form,
// surrogate, past U+10FFFF, cut short).
std::size_t utf8SequenceLength(std::string_view text);

// When no well-formed character starts the text: how many bytes to take as one bad
// sequence (a lead byte and the continuation bytes that fit it so far, at least one), as
// Unicode recommends for substituting U+FFFD.
std::size_t utf8InvalidLength(std::string_view text);

// Bytes to step from `offset` to the next character: the whole character when one starts
// there, else a single byte, so a scan never stops inside a character.
std::size_t utf8Advance(std::string_view text, std::size_t offset);

// The longest start of `text` that is at most `maxBytes` long and ends between two
// characters (as utf8Advance steps).
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);
// The text with every bad sequence (see utf8InvalidLength) replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view text);

// True when `bytes` are well-formed UTF-8 throughout and hold at least one multi-byte
// character: the bytes' own evidence of UTF-8, since Chinese text in the GBK family is
// practically never well-formed UTF-8, while plain ASCII reads the same in both.
bool isMultiByteUtf8(std::string_view bytes);

// The columns a terminal gives the text: two for each East Asian wide or full-width character
// (Chinese, Japanese, Korean, the full-width forms), one for every other character.
std::size_t displayWidth(std::string_view text);

}  // namespace quobix
