#pragma once
// What happens to the links in the descriptions, once per run over the whole package body
// before its field-quote placeholders become quotes: kept, removed (their texts stay) or
// all pointed at the Replacement link; then the hidden source links are resolved. It works
// on the body as the row writer wrote it (package_row.h), the rows of a resumed run's journal
// and the new ones alike: quotes inside a quoted field are doubled, and field quotes are
// placeholders.

#include <functional>
#include <string>
#include <string_view>

#include "shell/options.h"

namespace quobix {

struct LinkSettings {
    HyperlinkMode mode = HyperlinkMode::Remove;
    std::string replacementLink;    // replace mode; inserted as it stands
    bool hiddenSourceLink = false;  // resolve the hidden-link markers
};

// The body with its links handled. Remove and replace log their two lines around the work;
// keep mode, and a body without "href", go straight to the hidden-link markers. A tag is
// never matched across a field-quote placeholder, so one broken tag cannot swallow the
// fields and rows after it.
std::string applyLinkHandling(std::string body, const LinkSettings& settings,
                              const std::function<void(std::string_view message)>& log);

// The Run log messages (without time stamp and line end).
inline constexpr std::string_view kLinkHandlingStartMessage =
    "  根据设置，正在进行描述超链接处理……";
inline constexpr std::string_view kLinkHandlingDoneMessage = "  描述超链接处理完毕";

}  // namespace quobix
