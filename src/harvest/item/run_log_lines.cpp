/*
 * Builds the texts of a worker's Run log lines and failure reasons as UTF-8 strings and returns
 * them, leaving the writing to the caller. Step lines take their wording from one constant table
 * picked by the step's number, while the reasons are short fragments that fit the detail of a
 * Failed line.
 */
#include "harvest/item/run_log_lines.h"

#include <array>

#include "text/utf8.h"

namespace quobix {
namespace {

// "<lead>线程：N<action>K/T<tail><detail>"
struct StepWording {
    std::string_view lead;
    std::string_view action;
    std::string_view tail;
};

// The rows stand in the order of the ItemStep enumerators, which are cast to indexes; a step added
// or moved there needs the same change here.
constexpr std::array kWordings = {
    StepWording{"", "  开始下载 第：", " 个宝贝:"},               // Taken
    StepWording{"", "  开始获取 第：", " 个宝贝   基本信息！"},   // BasicValues
    StepWording{"", "  获取成功 第：", " 个宝贝   基本信息！"},   // BasicValuesDone
    StepWording{"", "  开始获取 第：", "  个宝贝   描述信息！"},  // DescriptionStart
    StepWording{"", "  成功获取 第：", "  个宝贝   描述信息！"},  // DescriptionDone
    StepWording{" ", " 第：", " 个宝贝 下载完成！"},              // Done
    StepWording{" ", " 第：", " 个宝贝 没有成功："},              // Failed
};

}  // namespace

// Failed for worker 2 on item 3 of 40 gives " 线程：2 第：3/40 个宝贝 没有成功：" with the detail directly
// after it.
std::string itemLogLine(ItemStep step, const ItemPosition& at, std::string_view detail) {
    // A step value without a row makes at() throw std::out_of_range.
    const StepWording& wording = kWordings.at(static_cast<std::size_t>(step));
    std::string line(wording.lead);
    line += "线程：" + std::to_string(at.worker);
    line += wording.action;
    line += itemPosition(at.item, at.total);
    line += wording.tail;
    line += detail;
    return line;
}

std::string workerLabel(int worker) {
    return " 线程：" + std::to_string(worker);
}

std::string itemPosition(std::size_t number, std::size_t count) {
    return std::to_string(number) + "/" + std::to_string(count);
}

std::string securityCheckMessage(int worker) {
    return "线程：" + std::to_string(worker) +
           "  请点IE图标打开登陆窗口输入验证码！输入后，关闭窗口，并点继续！";
}

std::string offerLabel(std::string_view offerId, std::string_view name) {
    std::string label = "（宝贝 " + std::string(offerId);
    if (!name.empty()) {
        // The limit counts bytes: 90 bytes hold 30 Chinese characters of three bytes each.
        const std::string_view shown = utf8Prefix(name, kLoggedNameMaxBytes);
        label += "：" + sanitizeUtf8(shown);
        // The unsanitized prefix is compared, since sanitizing may change the length.
        if (shown.size() < name.size()) {
            label += "…";
        }
    }
    return label + "）";
}

std::string detailPageFailedReason(std::string_view transferFailure) {
    return "详情页没有下载成功（" + std::string(transferFailure) + "）";
}

std::string detailPageStatusReason(int status) {
    return "详情页回答错误（HTTP " + std::to_string(status) + "）";
}

std::string timeBudgetSpentReason(long long seconds) {
    return "处理时间超过上限（" + std::to_string(seconds) + " 秒），已放弃";
}

std::string mainPictureFailedReason(std::size_t picture, std::string_view why) {
    return "第 " + std::to_string(picture) + " 张主图没有保存成功（" + std::string(why) + "）";
}

std::string stageFailedReason(std::string_view stage, std::string_view what) {
    std::string reason = "处理“" + std::string(stage) + "”时出错";
    if (!what.empty()) {
        reason += "（" + std::string(what) + "）";
    }
    return reason;
}

}  // namespace quobix
