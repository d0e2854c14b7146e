#pragma once
// What the list commands give back for the front end to show: an export's or an import's
// count and message, the spreadsheet view's file or message, and the list file dialogs'
// texts. The commands themselves are item_list_file.h's and spreadsheet_view.h's.

#include <cstddef>
#include <filesystem>

#include "shell/user_message.h"

namespace quobix {

// The file dialogs' filter and default extension.
inline constexpr const char* kItemListFileFilter = "宝贝列表文件(*.txt)|*.txt";
inline constexpr const char* kItemListFileExtension = ".txt";

inline constexpr const char* kMessageExported = "宝贝列表已经成功导出！";
inline constexpr const char* kMessageImported = "已经成功导入宝贝列表！";
inline constexpr const char* kMessageImportedTitle = "温馨提示：";

// What an export or an import did.
struct ItemListFileDone {
    std::size_t rows = 0;          // rows written or imported
    std::size_t skippedLines = 0;  // import: lines that were not rows
    UserMessage message;           // what to show
};

inline constexpr const char* kSpreadsheetFileName = "temp.xlsx";

// What the spreadsheet view wrote.
struct SpreadsheetResult {
    bool ok = false;
    std::filesystem::path file;  // folder / "temp.xlsx" when ok
    UserMessage message;         // when not ok: what to show (the front end opens nothing)
};

}  // namespace quobix
