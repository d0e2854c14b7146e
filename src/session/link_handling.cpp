#include "session/link_handling.h"

#include "harvest/description/description.h"
#include "package/package_row.h"
#include "text/pattern.h"
#include "text/strings.h"

namespace quobix {
namespace {

// An opening tag whose name starts with "a" and has at least one more character before its
// ">" ("<a href=…>", "<abbr …>", "<area …>"; "<a>" itself stays), and every "</a>". The tag
// ends at its own ">": it never runs over another tag or a field-quote placeholder ("|*|").
constexpr std::string_view kLinkTagPattern = R"re(<a(?:(?!\|\*\|)[^<>])+>|</a>)re";
// An href with its quotes doubled (kQuoteInField, as the body carries them), within one field.
constexpr std::string_view kHrefPattern = R"re(href=""(?:(?!\|\*\|)[\s\S])*?"")re";

}  // namespace

std::string applyLinkHandling(std::string body, const LinkSettings& settings,
                              const std::function<void(std::string_view message)>& log) {
    if (settings.mode != HyperlinkMode::Keep && body.find("href") != std::string::npos) {
        if (log) {
            log(kLinkHandlingStartMessage);
        }
        if (settings.mode == HyperlinkMode::Remove) {
            body = perlReplace(body, kLinkTagPattern, "");
        } else {
            const std::string href = "href=" + std::string(kQuoteInField) +
                                     settings.replacementLink + std::string(kQuoteInField);
            body = perlReplace(body, kHrefPattern, href, PerlOptions{.literalReplacement = true});
        }
        if (log) {
            log(kLinkHandlingDoneMessage);
        }
    }
    if (settings.hiddenSourceLink) {
        body = replaceAll(body, kHiddenLinkOpenMarker, "a href");
        body = replaceAll(body, kHiddenLinkCloseMarker, "</a>");
    }
    return body;
}

}  // namespace quobix
