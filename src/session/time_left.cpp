#include "session/time_left.h"

#include <utility>

namespace quobix {

TimeLeftEstimate::TimeLeftEstimate(Clock clock) : m_clock(std::move(clock)) {}

void TimeLeftEstimate::start(std::size_t doneBefore) {
    m_start = m_clock();
    m_pausedBefore = {};
    m_pausedSince.reset();
    m_doneBefore = doneBefore;
}

void TimeLeftEstimate::setPaused(bool paused) {
    if (paused && !m_pausedSince) {
        m_pausedSince = m_clock();
    } else if (!paused && m_pausedSince) {
        m_pausedBefore += m_clock() - *m_pausedSince;
        m_pausedSince.reset();
    }
}

std::chrono::steady_clock::duration TimeLeftEstimate::runningTime() const {
    const auto until = m_pausedSince.value_or(m_clock());
    return until - m_start - m_pausedBefore;
}

std::optional<std::chrono::seconds> TimeLeftEstimate::timeLeft(std::size_t done,
                                                               std::size_t total) const {
    if (done <= m_doneBefore) {
        return std::nullopt;
    }
    if (done >= total) {
        return std::chrono::seconds{0};
    }
    const auto doneHere = static_cast<long double>(done - m_doneBefore);
    const auto left = static_cast<long double>(total - done);
    const long double running =
        std::chrono::duration<long double>(runningTime()).count();  // seconds
    const long double needed = running / doneHere * left;
    auto whole = static_cast<std::chrono::seconds::rep>(needed);
    if (static_cast<long double>(whole) < needed) {
        ++whole;
    }
    return std::chrono::seconds{whole};
}

}  // namespace quobix
