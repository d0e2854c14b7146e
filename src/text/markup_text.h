#pragma once
// The text a reader sees in a piece of page markup: what listing titles look like once the
// search's highlight tags and the page's entities are gone.

#include <string>
#include <string_view>

namespace quobix {

// `markup` with every tag removed (an unclosed "<" drops the rest), character references
// decoded (the named ones pages use in titles, and numeric ones; an unknown one stays as
// written), runs of white space made one space, and the ends trimmed. One pass, no
// backtracking.
std::string markupText(std::string_view markup);

// `text` with its character references decoded as markupText does, and nothing else changed.
std::string decodeEntities(std::string_view text);

// The UTF-8 bytes of a code point; "" for surrogates and values past U+10FFFF.
std::string utf8Of(char32_t codePoint);

}  // namespace quobix
