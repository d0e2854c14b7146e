/*
 * Turns a time limit in seconds into the values the engines set: the per-phase functions share one
 * rule that tells negative from zero, while the whole-request limit treats both as its default.
 */
#include "web/request_timeouts.h"

namespace quobix::web {

namespace {

constexpr int kPhaseDefaultSeconds = 15;
constexpr int kTimeLimitedDefaultSeconds = 90;

std::optional<PhaseTimeouts> everyPhase(int timeLimit) {
    if (timeLimit < 0) {
        return std::nullopt;
    }
    const std::chrono::milliseconds limit =
        std::chrono::seconds(timeLimit == 0 ? kPhaseDefaultSeconds : timeLimit);
    // The full limit goes to each phase instead of being divided: 20 gives 20 s four times over.
    return PhaseTimeouts{limit, limit, limit, limit};
}

}  // namespace

std::optional<PhaseTimeouts> winHttpTimeouts(int timeLimit) {
    return everyPhase(timeLimit);
}

std::optional<PhaseTimeouts> comTimeouts(int timeLimit) {
    return everyPhase(timeLimit);
}

std::chrono::seconds timeLimitedLimit(int timeLimit) {
    return std::chrono::seconds(timeLimit > 0 ? timeLimit : kTimeLimitedDefaultSeconds);
}

}  // namespace quobix::web
