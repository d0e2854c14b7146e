#pragma once
// The time-outs the alternative request engines set, as plain values, so that what a time
// limit means can be checked without waiting for one to pass.

#include <chrono>
#include <optional>

namespace quobix::web {

// One time-out per phase of a request, as the system HTTP objects take them. On libcurl,
// resolving and connecting together get resolve + connect, and a connected transfer ends
// when no byte has moved for the longer of send and receive.
struct PhaseTimeouts {
    std::chrono::milliseconds resolve{0};
    std::chrono::milliseconds connect{0};
    std::chrono::milliseconds send{0};
    std::chrono::milliseconds receive{0};

    bool operator==(const PhaseTimeouts&) const = default;
};

// The WinHTTP request's time limit in seconds: 0 means 15 s for every phase; -1 (or any
// other negative value) sets none, and the engine's own limits of web_settings.h apply.
std::optional<PhaseTimeouts> winHttpTimeouts(int timeLimit);

// The COM request's: 0 means 15 s for every phase; a negative limit sets none.
std::optional<PhaseTimeouts> comTimeouts(int timeLimit);

// The time-limited request's limit for the whole request: 90 s when 0 (or negative).
std::chrono::seconds timeLimitedLimit(int timeLimit);

}  // namespace quobix::web
