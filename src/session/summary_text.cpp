#include "session/summary_text.h"

#include "text/strings.h"

namespace quobix {

std::string summaryTitle(const RunSummary& summary) {
    return summary.stopped ? kSummaryStoppedTitle : kSummaryTitle;
}

std::string summaryText(const RunSummary& summary) {
    std::string text = std::string(summary.stopped ? "复制已经停止：" : "复制已经完成：") +
                       "\r\n下载总数： " + std::to_string(summary.total) + "\r\n成功下载： " +
                       std::to_string(summary.successes) + "\r\n下载失败： " +
                       std::to_string(summary.failures);
    if (summary.stopped) {
        text += "\r\n未处理： " + std::to_string(summary.left) + "（留在列表中）";
    }
    if (summary.duplicates > 0) {
        text += "\r\n重复： " + std::to_string(summary.duplicates) + "（同一宝贝只下载一次）";
    }
    if (summary.alreadyInPackage > 0) {
        text += "\r\n数据包中已有： " + std::to_string(summary.alreadyInPackage) + "（不再加入）";
    }
    if (summary.incomplete > 0) {
        text += "\r\n不完整： " + std::to_string(summary.incomplete);
    }
    if (summary.skippedCopied > 0) {
        text += "\r\n跳过已复制过的： " + std::to_string(summary.skippedCopied);
    }
    if (!summary.stopReason.empty()) {
        text += "\r\n生成提前停止：" + summary.stopReason;
    }
    return text;
}

std::string summaryConsoleText(const RunSummary& summary) {
    return replaceAll(summaryText(summary), "\r\n", "\n");
}

std::string summaryItemLines(const RunSummary& summary) {
    std::string text;
    if (!summary.failed.empty()) {
        text += "失败的宝贝：\n";
        for (const ItemFailure& failure : summary.failed) {
            text += "  " + failure.offerId + "  " + failure.reason + "\n";
        }
    }
    if (!summary.incompleteItems.empty()) {
        text += std::string(kSummaryIncompleteCaption) + "\n";
        for (const ItemFailure& item : summary.incompleteItems) {
            text += "  " + item.offerId + "  缺少：" + item.reason + "\n";
        }
    }
    return text;
}

}  // namespace quobix
