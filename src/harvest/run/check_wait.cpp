#include "harvest/run/check_wait.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "base/local_time.h"
#include "harvest/item/run_log_lines.h"

namespace quobix {

// At least 1 ms, since doubling 0 would never lengthen the wait.
CheckWaits::CheckWaits(std::chrono::milliseconds firstWait)
    : m_firstWait(std::max(firstWait, std::chrono::milliseconds(1))),
      m_random(std::random_device{}()) {}

std::optional<CheckWait> CheckWaits::meet() {
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // Workers stopped during a running wait share it, so several hits together use up one wait,
    // even the last.
    if (m_waits > 0 && now < m_until) {
        return CheckWait{m_waits, m_until, m_retryAt, true};
    }
    if (m_waits >= kMaxCheckWaits) {
        return std::nullopt;
    }
    ++m_waits;
    const std::chrono::milliseconds length = checkWaitLength(m_firstWait, m_waits);
    const long long spread = length.count() * kCheckWaitSpreadPercent / 100;
    // The offset comes after the cap, so a wait can run somewhat past kMaxCheckWait.
    std::uniform_int_distribution<long long> offset(-spread, spread);
    const std::chrono::milliseconds wait = length + std::chrono::milliseconds(offset(m_random));
    // The deadline is on the steady clock, so setting the system clock does not move it; m_retryAt
    // is for display.
    m_until = now + wait;
    m_retryAt = std::chrono::system_clock::now() + wait;
    return CheckWait{m_waits, m_until, m_retryAt, false};
}

int CheckWaits::waitsSoFar() const {
    std::lock_guard lock(m_mutex);
    return m_waits;
}

std::chrono::milliseconds checkWaitLength(std::chrono::milliseconds firstWait, int number) {
    const std::chrono::milliseconds cap = kMaxCheckWait;
    std::chrono::milliseconds length = std::min(firstWait, cap);
    // A first wait of 10 s gives 40 s for number 3, if the cap allows.
    for (int i = 1; i < number && length < cap; ++i) {
        length = std::min(length * 2, cap);
    }
    return length;
}

std::string checkWaitMessage(int worker, std::string_view offerId, const CheckWait& wait) {
    const std::time_t at = std::chrono::system_clock::to_time_t(wait.retryAt);
    const std::tm local = localCalendarTime(at);
    char clock[48];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return workerLabel(worker) + "  宝贝 " + std::string(offerId) +
           " 遇到验证码拦截，所有线程暂停，" + clock + " 再试（第 " + std::to_string(wait.number) +
           "/" + std::to_string(kMaxCheckWaits) + " 次等待）";
}

std::string checkWaitsSpentMessage(int worker, std::string_view offerId) {
    return workerLabel(worker) + "  宝贝 " + std::string(offerId) + " 又遇到验证码拦截：已等待 " +
           std::to_string(kMaxCheckWaits) +
           " 次，停止采集，已完成的宝贝生成数据包，其余宝贝留在列表中";
}

}  // namespace quobix
