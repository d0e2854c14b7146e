#pragma once
// The Item list file: GBK text, one row per line ended by CR LF, the four fields joined by
// "||" in the order name, ID, price, address (not the column order). Fields are not
// escaped: a field containing "||" makes its line unreadable on import.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "collect/item_list.h"
#include "shell/user_message.h"

namespace quobix {

// The file dialogs' filter and default extension.
inline constexpr const char* kItemListFileFilter = "宝贝列表文件(*.txt)|*.txt";
inline constexpr const char* kItemListFileExtension = ".txt";

inline constexpr const char* kMessageExported = "宝贝列表已经成功导出！";
inline constexpr const char* kMessageImported = "已经成功导入宝贝列表！";
inline constexpr const char* kMessageImportedTitle = "温馨提示：";

// The file's text (UTF-8): every row as name||ID||price||address CR LF, then leading and
// trailing spaces of the whole text removed (so a first name's leading spaces are lost).
std::string itemListFileText(const std::vector<ItemRow>& rows);

// The rows of a file's bytes (GBK): lines end at LF, a CR before it is not part of the
// line; a line with exactly four "||" fields (an empty last field does not count) becomes a
// row, any other line is skipped.
struct ParsedItemList {
    std::vector<ItemRow> rows;
    std::size_t skippedLines = 0;
};
ParsedItemList parseItemListFile(std::string_view gbkBytes);

struct ItemListFileResult {
    bool ok = false;
    std::size_t rows = 0;          // rows written or imported
    std::size_t skippedLines = 0;  // import: lines that were not rows
    UserMessage message;           // what to show
};

// Export ("导出列表"), after the save dialog. Writes the file (replacing it) and returns
// "宝贝列表已经成功导出！", or a message saying the file could not be written. An empty list
// writes nothing and returns ok = false with an empty message (nothing to show).
ItemListFileResult exportItemList(const ItemList& list, const std::filesystem::path& file);

// Import ("导入列表"), after the open dialog. Reads the file, replaces every row of the list
// with its rows (even none) and returns "已经成功导入宝贝列表！" (title "温馨提示："). A file
// that cannot be read leaves the list as it was and returns a message saying so; so does a
// locked list.
ItemListFileResult importItemList(ItemList& list, const std::filesystem::path& file);

}  // namespace quobix
