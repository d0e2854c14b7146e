#pragma once
// The progress line of a run, the same words beside the window's bar and on the command
// line, and when a line that cannot be redrawn in place (a pipe) is worth writing.

#include <chrono>
#include <cstddef>
#include <string>

#include "harvest/run/run_events.h"

namespace quobix {

inline constexpr const char* kProgressPaused = "已暂停";
inline constexpr const char* kProgressEstimating = "正在估算剩余时间";

// "已完成 3/10，失败 1，剩余 7，预计还需 2分05秒": kProgressPaused in place of the time
// while paused, kProgressEstimating before an estimate, nothing once no item is left.
std::string progressText(const RunProgressFigures& figures);

// "45秒", "2分05秒", "1小时03分".
std::string durationText(std::chrono::seconds duration);

// A line per tenth of the run: the first figures of each tenth reached are due, the last
// item's too; figures of a tenth already shown are not.
class ProgressMilestones {
public:
    bool due(std::size_t done, std::size_t total);

private:
    std::size_t m_shownTenth = 0;
    std::size_t m_shownTotal = 0;
};

}  // namespace quobix
