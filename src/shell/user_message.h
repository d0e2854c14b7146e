#pragma once
// A message box the core asks a front end to show. The core decides the words; the front
// end only shows them (a GUI as a message box, the CLI as a line on stderr).

#include <string>

#include "base/result.h"

namespace quobix {

// The caption of a message box that names no title of its own.
inline constexpr const char* kDefaultMessageTitle = "信息：";

struct UserMessage {
    std::string text;
    std::string title = kDefaultMessageTitle;
    // True when the message reports that something did not happen (a refused input, a file
    // that could not be written), so a front end may pick a warning icon or a non-zero exit.
    bool isError = false;

    friend bool operator==(const UserMessage&, const UserMessage&) = default;
};

// A failure as the seller sees it: its message, under the default title, as an error.
inline UserMessage failureMessage(const Failure& failure) {
    return UserMessage{failure.message, kDefaultMessageTitle, true};
}

}  // namespace quobix
