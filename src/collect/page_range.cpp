/*
 * Reads the numbers typed into the page boxes, judges them against the listing's page count, and
 * puts an accepted pair into the crawl's state.
 */
#include "collect/page_range.h"

#include <climits>
#include <cmath>

#include "text/strings.h"

namespace quobix {

int pageNumberOf(std::string_view text) {
    const double number = std::trunc(readNumber(text));
    // NaN here and values beyond int below are caught before the cast, whose result would be
    // undefined for them.
    if (std::isnan(number)) {
        return 0;
    }
    if (number >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (number <= static_cast<double>(INT_MIN)) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

std::optional<std::string> pageRangeRefusal(int first, int last, int total) {
    if (last > total || first >= total || first <= 0 || last <= 0) {
        return std::string(kPageRangeOutOfBounds);
    }
    // In 64 bits: the difference of two ints does not always fit in one.
    if (static_cast<long long>(last) - first > kMaxPageSpan || last < first) {
        return std::string(kPageRangeBadSpan);
    }
    return std::nullopt;
}

void applyPageRange(ListingState& state, int first, int last) {
    state.lastPage = last;
    // A range of 5 to 9 leaves the counter at 4.
    state.pageCounter = first - 1;
}

}  // namespace quobix
