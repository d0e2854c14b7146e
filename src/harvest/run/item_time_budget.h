#pragma once
// The time one item may take: an offer with endless variants, or servers that answer a byte
// at a time within every limit of a single request, must not hold a worker for ever. The
// time the run spends paused does not count.

#include <chrono>
#include <functional>
#include <mutex>

namespace quobix {

// The longest time an item may take, pauses left out; an item that needs longer fails.
inline constexpr std::chrono::minutes kItemTimeBudget{5};

class ItemTimeBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit ItemTimeBudget(std::chrono::milliseconds budget,
                            Clock::time_point start = Clock::now());

    // Passes the run's safe point `checkpoint` (which waits while the run is paused) and
    // gives the item back the time it waited there; what the checkpoint says. Safe to call
    // from the item's fetch threads at once: waits that overlap are given back once.
    bool pass(const std::function<bool()>& checkpoint);

    // The item has used its budget up.
    bool spent() const;

    std::chrono::milliseconds budget() const { return m_budget; }

private:
    const std::chrono::milliseconds m_budget;
    mutable std::mutex m_mutex;
    Clock::time_point m_deadline;
    Clock::time_point m_waitsCoveredUntil;  // the end of the latest wait given back
};

}  // namespace quobix
