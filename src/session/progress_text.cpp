/*
 * Words a run's figures as one line and decides, by tenths, when such a line is due. The counts
 * come first; the tail depends on the items left, then the pause, then the estimate.
 */
#include "session/progress_text.h"

#include <cstdio>

namespace quobix {
namespace {

std::string twoDigits(long long value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02lld", value);
    return text;
}

}  // namespace

std::string durationText(std::chrono::seconds duration) {
    const long long seconds = duration.count() < 0 ? 0 : duration.count();
    if (seconds < 60) {
        return std::to_string(seconds) + "秒";
    }
    if (seconds < 3600) {
        return std::to_string(seconds / 60) + "分" + twoDigits(seconds % 60) + "秒";
    }
    // Past an hour the seconds are noise; the minutes round up so the estimate never
    // promises less than it has.
    const long long minutes = (seconds + 59) / 60;
    // 3601 seconds round up to 61 minutes, shown as 1小时01分; exactly 3600 give 1小时00分.
    return std::to_string(minutes / 60) + "小时" + twoDigits(minutes % 60) + "分";
}

std::string progressText(const RunProgressFigures& figures) {
    std::string text = "已完成 " + std::to_string(figures.done) + "/" +
                       std::to_string(figures.total) + "，失败 " + std::to_string(figures.failed) +
                       "，剩余 " + std::to_string(figures.left());
    if (figures.left() == 0) {
        return text;
    }
    text += "，";
    if (figures.paused) {
        return text + kProgressPaused;
    }
    if (!figures.timeLeft) {
        return text + kProgressEstimating;
    }
    return text + "预计还需 " + durationText(*figures.timeLeft);
}

bool ProgressMilestones::due(std::size_t done, std::size_t total) {
    // Without this test, 0 of 0 would pass as complete and be due.
    if (total == 0) {
        return false;
    }
    if (total != m_shownTotal) {
        m_shownTotal = total;
        m_shownTenth = 0;
    }
    // Integer division: of 30 items, 2 done give tenth 0 and 3 give tenth 1. Of 3 items, the
    // tenths reached are 3, 6 and 10, so one call can pass several.
    const std::size_t tenth = done >= total ? 10 : done * 10 / total;
    if (tenth <= m_shownTenth) {
        return false;
    }
    m_shownTenth = tenth;
    return true;
}

}  // namespace quobix
