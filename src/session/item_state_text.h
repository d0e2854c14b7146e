#pragma once
// The words of the Item list's "状态" column: where each row stands in the current or last
// run, in full (a view that cuts them short shows the whole text on hover).

#include <string>

#include "collect/item_list.h"

namespace quobix {

// "待下载" until a worker takes the row, "下载中" (kProgressPaused while the run is paused),
// "成功", "不完整：缺少…" with what the row lacks, "已复制" for an offer an earlier run
// copied, "重复" for a row whose offer an earlier row holds, "失败：" with the reason.
std::string itemStateText(const ItemRowState& state, bool runPaused);

}  // namespace quobix
