#include "session/message_wording.h"

#include "text/pattern.h"

namespace quobix {

std::optional<std::string> rewordMessage(const std::string& message,
                                         std::span<const MessageWording> wordings) {
    const PerlOptions exact{.caseSensitive = true};
    for (const auto& [pattern, wording] : wordings) {
        if (!perlSearch(message, pattern, exact).empty()) {
            return perlReplace(message, pattern, wording, exact);
        }
    }
    return std::nullopt;
}

}  // namespace quobix
