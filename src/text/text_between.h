#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quobix {

// Stored markers and patterns write a double quote as this marker.
inline constexpr std::string_view kQuoteMarker = "#引号";

// Every quote marker replaced by a double quote.
std::string expandQuoteMarker(std::string_view text);

// The text between the left marker (searched from `start`, a byte offset) and the right
// marker (searched from just after the left one); "" when either is missing or `start` is
// past the end. Quote markers in both markers are expanded first. `ignoreCase` folds ASCII
// letters only, so a multi-byte character is never matched by halves.
std::string textBetween(std::string_view text, std::string_view left, std::string_view right,
                        std::size_t start = 0, bool ignoreCase = false);

}  // namespace quobix
