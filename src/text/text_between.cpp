/*
 * Cuts out the text between two markers, after turning the stored quote markers in them into real
 * double quotes. The searched text itself is not expanded, and positions stay byte offsets into
 * it.
 */
#include "text/text_between.h"

#include "text/strings.h"

namespace quobix {

std::string expandQuoteMarker(std::string_view text) {
    return replaceAll(text, kQuoteMarker, "\"");
}

std::string textBetween(std::string_view text, std::string_view left, std::string_view right,
                        std::size_t start, bool ignoreCase) {
    if (start > text.size()) {
        return {};
    }
    const std::string leftMarker = expandQuoteMarker(left);
    const std::string rightMarker = expandQuoteMarker(right);
    const auto find = [&](std::string_view marker, std::size_t from) {
        return ignoreCase ? findIgnoreCase(text, marker, from) : text.find(marker, from);
    };
    const std::size_t leftPos = find(leftMarker, start);
    if (leftPos == std::string_view::npos) {
        return {};
    }
    const std::size_t valueStart = leftPos + leftMarker.size();
    // Searching from valueStart keeps the right marker from overlapping the left one. With "|" for
    // both, "a|b|c" gives "b"; an empty right marker matches at once and gives "".
    const std::size_t rightPos = find(rightMarker, valueStart);
    if (rightPos == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(valueStart, rightPos - valueStart));
}

}  // namespace quobix
