#include "session/item_state_text.h"

#include "session/progress_text.h"

namespace quobix {

std::string itemStateText(const ItemRowState& state, bool runPaused) {
    switch (state.state) {
        case ItemState::Waiting:
            return "待下载";
        case ItemState::Working:
            return runPaused ? kProgressPaused : "下载中";
        case ItemState::Succeeded:
            return "成功";
        case ItemState::Incomplete:
            return "不完整：缺少" + state.reason;
        case ItemState::Copied:
            return "已复制";
        case ItemState::Duplicate:
            return "重复";
        case ItemState::Failed:
            break;
    }
    return "失败：" + state.reason;
}

}  // namespace quobix
