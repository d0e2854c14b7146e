#include "session/shown_item_name.h"

#include <array>

#include "text/markup_text.h"
#include "text/strings.h"

namespace quobix {
namespace {

// The marketplace's names at the end of its page titles, longest first.
// A bare "1688" is left alone: it may be the item's own model number.
constexpr std::array<std::string_view, 4> kSiteNames{"阿里巴巴批发网", "阿里巴巴1688.com",
                                                     "阿里巴巴", "1688.com"};
// What stands between the item's own words and the site's name.
constexpr std::array<std::string_view, 6> kSeparators{"-", "_", "|", "｜", "—", "－"};

std::string_view trimmedRight(std::string_view text) {
    while (text.ends_with(' ') || text.ends_with("　")) {
        text.remove_suffix(text.ends_with(' ') ? 1 : std::string_view("　").size());
    }
    return text;
}

// `text` without a separator and a site name at its end; `text` itself when it has none or
// would be left empty.
std::string_view withoutSiteName(std::string_view text) {
    for (const std::string_view site : kSiteNames) {
        if (!text.ends_with(site)) {
            continue;
        }
        std::string_view rest = trimmedRight(text.substr(0, text.size() - site.size()));
        for (const std::string_view separator : kSeparators) {
            if (rest.ends_with(separator)) {
                rest = trimmedRight(rest.substr(0, rest.size() - separator.size()));
                if (!rest.empty()) {
                    return rest;
                }
                break;
            }
        }
        break;  // the site's name without a separator is the item's own word
    }
    return text;
}

}  // namespace

std::string shownItemName(std::string_view name) {
    const std::string decoded = trim(decodeEntities(name));
    return std::string(withoutSiteName(decoded));
}

}  // namespace quobix
