#pragma once
// Single items: every address line is downloaded, its offer id and page title read, and one
// Item list row appended per offer found. A line that gives none writes the failure line.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "collect/collect_observer.h"
#include "collect/item_list.h"

namespace quobix {

class RunLog;

inline constexpr const char* kLogSingleItemFailed = "  地址输入不正确，未识别到宝贝！\r\n";

// How many lines are downloaded at the same time. Rows still go into the list in the order of
// the lines.
inline constexpr std::size_t kSingleItemDownloads = 5;

// The row for an offer page read from `address`: column 0 the page title as found, column 2
// the address, column 3 the offer id as found. The offer id lies between `offer_id:"` and
// `",`; the title between "<title>" and "</title>", else between "<title >" and "</title>"
// (markers without case). std::nullopt when the id or the title is blank.
std::optional<ItemRow> singleItemRow(std::string_view pageText, std::string_view address);

// The page at a single-item address: a plain page request, and when its body is empty the
// plain second try. "" without any request when the line is not a collectable address.
std::string fetchSingleItemPage(std::string_view address);

// The Add command in single-item mode over the Address buffer (addresses separated by CR
// LF): each line resolved (up to kSingleItemDownloads at once), and, in the order of the
// lines, a row appended or the failure line logged. Returns the number of rows appended.
std::size_t addSingleItems(std::string_view buffer, ItemList& list, RunLog& log,
                           const CollectObserver& observer = {});

}  // namespace quobix
