#include "session/link_handling.h"

#include <algorithm>
#include <array>

#include "harvest/description/description.h"
#include "text/pattern.h"
#include "text/strings.h"

namespace quobix {
namespace {

// The fields of a record that hold a description.
constexpr std::array<std::string ItemRecord::*, 2> kDescriptionFields{&ItemRecord::description,
                                                                      &ItemRecord::wireless_desc};

// An opening tag whose name starts with "a" and has at least one more character before its
// ">" ("<a href=…>", "<abbr …>", "<area …>"; "<a>" itself stays), and every "</a>". The tag
// ends at its own ">": it never runs over another tag.
constexpr std::string_view kLinkTagPattern = R"re(<a[^<>]+>|</a>)re";
// An href up to the first quote after its opening one.
constexpr std::string_view kHrefPattern = R"re(href="[\s\S]*?")re";

bool anyDescriptionHolds(std::span<const ItemRecord> items, std::string_view text) {
    return std::ranges::any_of(items, [text](const ItemRecord& item) {
        return std::ranges::any_of(kDescriptionFields, [&](std::string ItemRecord::*field) {
            return (item.*field).find(text) != std::string::npos;
        });
    });
}

void rewriteDescriptions(std::span<ItemRecord> items,
                         const std::function<std::string(const std::string&)>& rewrite) {
    for (ItemRecord& item : items) {
        for (std::string ItemRecord::*field : kDescriptionFields) {
            item.*field = rewrite(item.*field);
        }
    }
}

}  // namespace

void applyLinkHandling(std::span<ItemRecord> items, const LinkSettings& settings,
                       const std::function<void(std::string_view message)>& log) {
    if (settings.mode != HyperlinkMode::Keep && anyDescriptionHolds(items, "href")) {
        if (log) {
            log(kLinkHandlingStartMessage);
        }
        if (settings.mode == HyperlinkMode::Remove) {
            rewriteDescriptions(items, [](const std::string& text) {
                return perlReplace(text, kLinkTagPattern, "");
            });
        } else {
            const std::string href = "href=\"" + settings.replacementLink + "\"";
            rewriteDescriptions(items, [&href](const std::string& text) {
                return perlReplace(text, kHrefPattern, href,
                                   PerlOptions{.literalReplacement = true});
            });
        }
        if (log) {
            log(kLinkHandlingDoneMessage);
        }
    }
    if (settings.hiddenSourceLink) {
        rewriteDescriptions(items, [](const std::string& text) {
            return replaceAll(replaceAll(text, kHiddenLinkOpenMarker, "a href"),
                              kHiddenLinkCloseMarker, "</a>");
        });
    }
}

}  // namespace quobix
