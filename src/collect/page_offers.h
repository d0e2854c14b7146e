#pragma once
// One page's offers into the Item list, the same for every source of pages: a crawl's
// downloads, pages saved from a browser, and the page the login window shows.

#include <cstddef>
#include <string_view>
#include <vector>

#include "collect/item_list.h"

namespace quobix {

class Hosts;
class RunLog;

inline constexpr const char* kLogPageWithoutOffers = "  本页未识别到宝贝！\r\n";

// The rows of a listing page: the page's own layouts first (readListingPage), and when none
// of them matches, the offers readListingOffers finds. A layout that the match limit cut off
// is named in a Run log line on `log` (when given), so a page too large for its layout never
// reads as a page without offers.
std::vector<ItemRow> listingPageRows(std::string_view pageText, const Hosts& hosts,
                                     RunLog* log = nullptr);

// "  本页太大，宝贝格式“LAYOUT”超出匹配上限没有读完，改用通用方式识别宝贝！"
std::string cutOffLayoutMessage(std::string_view layout);

// The rows of the page a browser shows at `address`: on an offer page that offer alone
// (titled by the page's title), else listingPageRows.
std::vector<ItemRow> shownPageRows(std::string_view address, std::string_view pageText,
                                   const Hosts& hosts, RunLog* log = nullptr);

// Appends the rows of one page and logs the page's outcome: "本页未识别到宝贝！" when a page
// was read (`pageRead`) but holds no offer, then "  线程：1  读取成功，成功提取了：  N  个宝贝"
// with N the rows this command has added: `addedBefore` (its earlier pages) and this page's.
// Rows the list held before the command are not counted. Returns the rows appended (0 when
// the list is locked).
std::size_t appendPageRows(std::vector<ItemRow> rows, bool pageRead, ItemList& list, RunLog& log,
                           std::size_t addedBefore = 0);

// "添加本页宝贝": the page a browser shows at `address` (its markup as rendered) read with
// shownPageRows and appended, after the line "  正在读取本页宝贝：<address>".
std::size_t addShownPage(std::string_view address, std::string_view html, const Hosts& hosts,
                         ItemList& list, RunLog& log);

}  // namespace quobix
