#pragma once
// What happens to the links in the descriptions, once per run over the description fields
// of every finished item before the package is written: kept, removed (their texts stay) or
// all pointed at the Replacement link; then the hidden source links are resolved. It works on
// the records as the pipeline left them (plain text, a double quote is one double quote), the
// items of a resumed run's journal and the new ones alike.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "package/item_record.h"
#include "shell/options.h"

namespace quobix {

struct LinkSettings {
    HyperlinkMode mode = HyperlinkMode::Remove;
    std::string replacementLink;    // replace mode; inserted as it stands
    bool hiddenSourceLink = false;  // resolve the hidden-link markers
};

// The items with the links of their descriptions (the description and the mobile
// description) handled. Whether the work is done is decided once for all the items: keep
// mode, or no "href" in any of their descriptions, goes straight to the hidden-link markers;
// otherwise remove and replace run over every description and log their two lines around
// the work, once. A tag never runs past the end of its field, so one broken tag cannot
// swallow the fields and items after it.
void applyLinkHandling(std::span<ItemRecord> items, const LinkSettings& settings,
                       const std::function<void(std::string_view message)>& log);

// The same one item at a time, for items that are never all in memory at once: whether the
// work is done is decided over every item first (any of them holdsLinksToHandle), then each
// item is handled with that decision.
bool holdsLinksToHandle(const ItemRecord& item, const LinkSettings& settings);
void handleItemLinks(ItemRecord& item, const LinkSettings& settings, bool linkWork);

// The Run log messages (without time stamp and line end).
inline constexpr std::string_view kLinkHandlingStartMessage =
    "  根据设置，正在进行描述超链接处理……";
inline constexpr std::string_view kLinkHandlingDoneMessage = "  描述超链接处理完毕";

}  // namespace quobix
