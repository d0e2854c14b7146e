#include "session/summary_text.h"

namespace quobix {

std::string summaryText(const RunSummary& summary) {
    return "复制已经完成：\r\n下载总数： " + std::to_string(summary.total) + "\r\n成功下载： " +
           std::to_string(summary.successes) + "\r\n下载失败： " + std::to_string(summary.failures);
}

}  // namespace quobix
