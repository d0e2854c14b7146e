/*
 * Keeps an item's deadline and moves it later by the time spent waiting at the checkpoint.
 */
#include "harvest/run/item_time_budget.h"

#include <algorithm>

namespace quobix {

ItemTimeBudget::ItemTimeBudget(std::chrono::milliseconds budget, Clock::time_point start)
    : m_budget(budget), m_deadline(start + budget), m_waitsCoveredUntil(start) {}

bool ItemTimeBudget::pass(const std::function<bool()>& checkpoint) {
    // The checkpoint runs before m_mutex is taken, so a paused thread does not block spent().
    const Clock::time_point before = Clock::now();
    const bool goOn = checkpoint();
    const Clock::time_point after = Clock::now();
    std::lock_guard lock(m_mutex);
    // Only the part of this wait that no earlier one covered moves the deadline.
    const Clock::time_point from = std::max(before, m_waitsCoveredUntil);
    // Waits of 0–10 s and 4–12 s, ending in that order, add 10 and then only 12 - 10 = 2 seconds.
    if (after > from) {
        m_deadline += after - from;
        m_waitsCoveredUntil = after;
    }
    return goOn;
}

bool ItemTimeBudget::spent() const {
    std::lock_guard lock(m_mutex);
    return Clock::now() >= m_deadline;
}

}  // namespace quobix
