#pragma once
// How a run meets the marketplace's security check, and how the user ends it early: the
// choices a front end makes about a run, apart from the run itself.

namespace quobix {

enum class SecurityCheckPolicy {
    // Pause every worker until the user has solved the captcha and presses "继续".
    PauseAll,
    // Without a window to solve it in: log the line and let the item fail.
    FailItem,
};

// How the user ends a run early.
enum class StopMode {
    Package,  // "是": end the workers, then finish with the rows done so far
    Discard,  // "否": end the workers, write nothing
};

}  // namespace quobix
