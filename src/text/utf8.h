#pragma once
// UTF-8 byte-level helpers shared by the text module.

#include <cstddef>
#include <string>
#include <string_view>

namespace quobix {

// Length in bytes of the well-formed UTF-8 character at the start of `text` (1 to 4), or
// 0 when the bytes there do not form one (stray continuation byte, overlong form,
// surrogate, past U+10FFFF, cut short).
std::size_t utf8SequenceLength(std::string_view text);

// Bytes to step from `offset` to the next character: the whole character when one starts
// there, else a single byte, so a scan never stops inside a character.
std::size_t utf8Advance(std::string_view text, std::size_t offset);

// The text with every byte that is not part of a well-formed character replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view text);

}  // namespace quobix
