#pragma once
// The Run log lines a worker writes about the item it works on. They share one shape: the
// worker ("线程：N"), what happens, and where the item stands ("第：K/T 个宝贝"); one table
// holds the wording of each step, so no step builds its line by hand.

#include <cstddef>
#include <string>
#include <string_view>

namespace quobix {

// Where an item stands in its run: worker N (1 to 5) works on item K of T.
struct ItemPosition {
    int worker = 0;
    std::size_t item = 0;
    std::size_t total = 0;
};

enum class ItemStep {
    Taken,  // detail: the item row's name
    BasicValues,
    BasicValuesDone,
    DescriptionStart,
    DescriptionDone,
    Done,
    Failed,  // detail: why the item gave no row
};

// The line (without time stamp and line end) for one step of an item.
std::string itemLogLine(ItemStep step, const ItemPosition& at, std::string_view detail = {});

// " 线程：N", the opening of a worker's line that names no item position.
std::string workerLabel(int worker);
// "K/T".
std::string itemPosition(std::size_t number, std::size_t count);

std::string securityCheckMessage(int worker);

// The longest part of a row's name a failure line quotes; a longer one ends in "…".
inline constexpr std::size_t kLoggedNameMaxBytes = 90;
// The offer a failure line is about, after its reason: "（宝贝 <id>：<name>）", the name (the
// list row's title) shortened to kLoggedNameMaxBytes and left out when empty.
std::string offerLabel(std::string_view offerId, std::string_view name);

// Why an item gave no row, in a few words for the seller.
inline constexpr std::string_view kFailedSecurityCheck = "遇到安全验证";
inline constexpr std::string_view kFailedNoTitle = "详情页上没有宝贝标题";
// The page's data object breaks off before it closes: the answer was cut short.
inline constexpr std::string_view kFailedPageCutOff = "详情页不完整（页面数据中途断开）";
// A file could not be written because the disk or the user's quota is full.
inline constexpr std::string_view kNoSpaceLeft = "磁盘空间不足";
// The item took longer than its time budget of `seconds`.
std::string timeBudgetSpentReason(long long seconds);
// A main picture could not be stored whole; `why` says what went wrong.
std::string mainPictureFailedReason(std::size_t picture, std::string_view why);
// The detail page did not come; `transferFailure` says why.
std::string detailPageFailedReason(std::string_view transferFailure);
// The detail page answered with an error status (404: the offer is gone).
std::string detailPageStatusReason(int status);
// A step of the item's pipeline broke off with an error; `what` says which, when known.
std::string stageFailedReason(std::string_view stage, std::string_view what);

}  // namespace quobix
