#pragma once
// A page range and the Page-range dialog's rules, shared by the GUI's dialog and the command line's
// --pages: a listing of more than 35 pages is crawled only over a range the user names, of at most
// 36 pages, because listing many pages at once can get the address blocked by the marketplace.

#include <optional>
#include <string>
#include <string_view>

#include "collect/listing_state.h"

namespace quobix {

// The pages of a listing to crawl, first to last, from 1.
struct PageRange {
    int first = 0;
    int last = 0;
};

// A listing of more pages than this asks for a range first.
inline constexpr int kPagesWithoutRange = 35;
// The most that last − first may be (so 36 pages).
inline constexpr int kMaxPageSpan = 35;

inline constexpr const char* kPageRangeTitle = "待列出宝贝数量太多！";
inline constexpr const char* kPageRangeText =
    "一次性列出宝贝太多有可能引起阿里锁定IP！请输入本次列出的宝贝的起始和结尾页码！建议间隔不超"
    "过35页！\r\n";
inline constexpr const char* kPageRangeFirstLabel = "从";
inline constexpr const char* kPageRangeLastLabel = "至";
inline constexpr const char* kPageRangeConfirm = "确定";
inline constexpr const char* kPageRangeCancel = "取消";
// The Run log line when no range was given ("取消" in the dialog, no --pages): nothing is
// crawled, the list stays.
inline constexpr const char* kPageRangeCancelledLog =
    "  没有选定页码范围，不列出宝贝，宝贝列表没有改变。\r\n";
inline constexpr const char* kPageRangeOutOfBounds = "起始页或结束页输入有误！请修改！";
inline constexpr const char* kPageRangeBadSpan = "超始页大于结束页或间隔大于35页！请修改！";

// Whether the crawl of `lastPage` pages waits for a range.
inline bool needsPageRange(int lastPage) {
    return lastPage > kPagesWithoutRange;
}

// The number in a page box as the dialog reads it: the leading number of the text (an empty
// or non-numeric text reads as 0), whole, held within int.
int pageNumberOf(std::string_view text);

// "确定" with `first` and `last` over a listing of `total` pages: std::nullopt when the range
// is accepted, else the message the dialog shows.
std::optional<std::string> pageRangeRefusal(int first, int last, int total);

// An accepted range applied to the state: the crawl reads pages first to last.
void applyPageRange(ListingState& state, int first, int last);

}  // namespace quobix
