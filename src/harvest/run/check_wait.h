#pragma once
// Waiting out the marketplace's security check or anti-robot answer without a person at the
// window: every worker is held for a while, then the item that met it is asked for again.
// Each further check of the same run waits twice as long as the one before (with a random
// spread, up to kMaxCheckWait); after kMaxCheckWaits waits the run gives up and stops with a
// package of what is done.

#include <chrono>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace quobix {

inline constexpr int kMaxCheckWaits = 8;
// No single wait is longer, however often it has doubled.
inline constexpr std::chrono::hours kMaxCheckWait{1};
// Each wait is this share (in percent) shorter or longer than its doubled length, at random.
inline constexpr int kCheckWaitSpreadPercent = 10;

// One wait of the run, as the workers that meet a check share it.
struct CheckWait {
    int number = 0;  // 1 for the run's first wait
    std::chrono::steady_clock::time_point until;
    std::chrono::system_clock::time_point retryAt;  // the same moment on the wall clock
    bool joined = false;  // the worker met the check while this wait already went on
};

// The waits of one run; safe from every worker.
class CheckWaits {
public:
    // `firstWait`: the length of the run's first wait (positive).
    explicit CheckWaits(std::chrono::milliseconds firstWait);

    // A worker met a check: the wait in progress, joined, or else a new one, which counts.
    // std::nullopt when kMaxCheckWaits waits have been waited: the run gives up.
    std::optional<CheckWait> meet();

    int waitsSoFar() const;

private:
    const std::chrono::milliseconds m_firstWait;
    mutable std::mutex m_mutex;  // the values below
    int m_waits = 0;
    std::chrono::steady_clock::time_point m_until{};
    std::chrono::system_clock::time_point m_retryAt{};
    std::minstd_rand m_random;
};

// The length of the wait numbered `number` (from 1) before its spread: the first wait, doubled
// for each wait before it, at most kMaxCheckWait.
std::chrono::milliseconds checkWaitLength(std::chrono::milliseconds firstWait, int number);

// The Run log line of a worker that starts a wait for the item `offerId`: when the run tries
// again, by the local clock.
std::string checkWaitMessage(int worker, std::string_view offerId, const CheckWait& wait);
// The Run log line of a worker whose item met a check once more after the last wait.
std::string checkWaitsSpentMessage(int worker, std::string_view offerId);

}  // namespace quobix
