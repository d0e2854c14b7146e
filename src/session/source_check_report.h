#pragma once
// A source check's report for people (a table in Chinese) and for scripts (one JSON object).

#include <string>

#include "session/source_check.h"

namespace quobix {

// One line a change, the biggest price rises first, under the heads 宝贝ID, 变化, 规格或档位,
// 原来, 现在, 幅度, 数据包; then the counts, and the offers that were not checked.
std::string sourceCheckTable(const SourceCheckReport& report);

// "检查了 N 个宝贝，变化 K 处；未检查 M 个。" (or "没有变化").
std::string sourceCheckSummary(const SourceCheckReport& report);

// {"checked": N, "notChecked": N, "changes": [{"offerId", "kind", "what", "before", "after",
// "percent" (price changes whose prices are numbers), "package"}]}, UTF-8, one line.
std::string sourceCheckJson(const SourceCheckReport& report);

}  // namespace quobix
