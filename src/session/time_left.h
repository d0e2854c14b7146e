#pragma once
// The time a run still needs, at the pace of the items it has finished so far. Only the time
// the workers ran counts: a pause neither stretches the pace nor eats into the time left.
// The clock is a parameter, so the arithmetic is checked against times a test sets.

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>

namespace quobix {

class TimeLeftEstimate {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit TimeLeftEstimate(Clock clock = [] { return std::chrono::steady_clock::now(); });

    // A run starts, with `doneBefore` of its items finished by an earlier run into the same
    // package (they took none of this run's time).
    void start(std::size_t doneBefore);
    void setPaused(bool paused);

    // `done` of `total` items are through: the items left at the pace of this run's items,
    // rounded up to the second. std::nullopt until this run has finished an item.
    std::optional<std::chrono::seconds> timeLeft(std::size_t done, std::size_t total) const;

private:
    std::chrono::steady_clock::duration runningTime() const;

    Clock m_clock;
    std::chrono::steady_clock::time_point m_start{};
    std::chrono::steady_clock::duration m_pausedBefore{};
    std::optional<std::chrono::steady_clock::time_point> m_pausedSince;
    std::size_t m_doneBefore = 0;
};

}  // namespace quobix
