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

bool descriptionHolds(const ItemRecord& item, std::string_view text) {
    return std::ranges::any_of(kDescriptionFields, [&](std::string ItemRecord::*field) {
        return (item.*field).find(text) != std::string::npos;
    });
}

void rewriteDescriptions(ItemRecord& item,
                         const std::function<std::string(const std::string&)>& rewrite) {
    for (std::string ItemRecord::*field : kDescriptionFields) {
        item.*field = rewrite(item.*field);
    }
}

}  // namespace

bool holdsLinksToHandle(const ItemRecord& item, const LinkSettings& settings) {
    return settings.mode != HyperlinkMode::Keep && descriptionHolds(item, "href");
}

void handleItemLinks(ItemRecord& item, const LinkSettings& settings, bool linkWork) {
    if (linkWork && settings.mode == HyperlinkMode::Remove) {
        rewriteDescriptions(
            item, [](const std::string& text) { return perlReplace(text, kLinkTagPattern, ""); });
    } else if (linkWork && settings.mode == HyperlinkMode::Replace) {
        const std::string href = "href=\"" + settings.replacementLink + "\"";
        rewriteDescriptions(item, [&href](const std::string& text) {
            return perlReplace(text, kHrefPattern, href, PerlOptions{.literalReplacement = true});
        });
    }
    if (settings.hiddenSourceLink) {
        rewriteDescriptions(item, [](const std::string& text) {
            return replaceAll(replaceAll(text, kHiddenLinkOpenMarker, "a href"),
                              kHiddenLinkCloseMarker, "</a>");
        });
    }
}

void applyLinkHandling(std::span<ItemRecord> items, const LinkSettings& settings,
                       const std::function<void(std::string_view message)>& log) {
    const bool linkWork = std::ranges::any_of(
        items, [&settings](const ItemRecord& item) { return holdsLinksToHandle(item, settings); });
    if (linkWork && log) {
        log(kLinkHandlingStartMessage);
    }
    for (ItemRecord& item : items) {
        handleItemLinks(item, settings, linkWork);
    }
    if (linkWork && log) {
        log(kLinkHandlingDoneMessage);
    }
}

}  // namespace quobix
