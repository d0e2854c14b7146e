#pragma once
// What a finished run says to the seller in its Summary window, or at the end of the command
// line's output.

#include <string>

#include "harvest/run/run_events.h"

namespace quobix {

inline constexpr const char* kSummaryTitle = "复制完成！";

// "复制已经完成：", then the total, successes and failures, one line each, CR LF between;
// then "不完整：" with the count of incomplete items when there are any.
std::string summaryText(const RunSummary& summary);

}  // namespace quobix
