#pragma once
// What a finished run says to the seller in its Summary window, or at the end of the command
// line's output.

#include <string>

#include "session/run_events.h"

namespace quobix {

inline constexpr const char* kSummaryTitle = "复制完成！";
inline constexpr const char* kSummaryStoppedTitle = "复制已停止！";

// The window's title: kSummaryStoppedTitle for a run that was stopped, else kSummaryTitle.
std::string summaryTitle(const RunSummary& summary);

// "复制已经完成：" ("复制已经停止：" for a stopped run, with "未处理：" and the items left in
// the list after the failures), then the total, successes and failures, one line each, CR LF
// between;
// then "不完整：" with the count of incomplete items when there are any, "跳过已复制过的："
// with the count of offers left out as copied before when there are any, and "生成提前停止："
// with the reason when the run stopped itself (a full disk).
std::string summaryText(const RunSummary& summary);
// The same lines with LF between, for a console.
std::string summaryConsoleText(const RunSummary& summary);

// The items that failed, then those packaged incomplete, for a terminal: under
// "失败的宝贝：" and kSummaryIncompleteCaption, a line each with the id and the reason or
// "缺少：" and what it lacks; LF line ends. Empty when there are none.
std::string summaryItemLines(const RunSummary& summary);

// The Summary window's other texts: the caption over the failed items and its columns, the
// package line (the path follows) and the buttons that open the package and its folder.
inline constexpr const char* kSummaryFailedCaption = "下载失败的宝贝：";
inline constexpr const char* kSummaryFailedIdColumn = "ID";
inline constexpr const char* kSummaryFailedNameColumn = "名称";
inline constexpr const char* kSummaryFailedReasonColumn = "失败原因";
inline constexpr const char* kSummaryIncompleteCaption = "不完整的宝贝：";
inline constexpr const char* kSummaryIncompleteColumn = "缺少";
inline constexpr const char* kSummaryPackageLabel = "数据包：";
inline constexpr const char* kSummaryNoPackage = "数据包没有写成，原因见操作记录。";
inline constexpr const char* kSummaryOpenFolder = "打开所在文件夹";
inline constexpr const char* kSummaryOpenPackage = "打开数据包";
inline constexpr const char* kSummaryClose = "关闭";

}  // namespace quobix
