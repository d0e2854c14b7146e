#pragma once
// The Item list file: text in the GBK family, one row per line ended by CR LF, the four
// fields joined by "||" in the order name, ID, price, address (not the column order).
// Fields are not escaped. A line is a row exactly when it splits into four fields, the last
// one empty or not; the writer writes no other line, so whatever it writes reads back as the
// same row.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "collect/item_list.h"
#include "collect/item_list_results.h"
#include "shell/user_message.h"
#include "text/utf8.h"

namespace quobix {

// No list file is larger: a thousand rows take a few megabytes at most. A larger file is
// refused before it is read into memory.
inline constexpr std::uintmax_t kMaxItemListFileBytes = 16u << 20;

// The row of one line's bytes (without its line end; one CR at its end is not part of it):
// decoded first, then split at "||" into exactly four fields, an empty last field counting.
// std::nullopt for any other line.
std::optional<ItemRow> parseItemListLine(std::string_view gbkLine);

// The line of a row, without its line end (CR LF, which it needs to read back as the row):
// GB18030 bytes (GBK for every character GBK has),
// so no character is lost. A row that would not read back as itself (a field with a line
// break, a "|" that would make or move a separator) is written with each "|" in its fields
// as the full-width "｜" and each line break as a space.
std::string itemListLine(const ItemRow& row);

// The file's bytes: every row's line followed by CR LF.
std::string itemListFileBytes(const std::vector<ItemRow>& rows);

// The rows of a file's bytes: lines end at LF; any other line is skipped.
struct ParsedItemList {
    std::vector<ItemRow> rows;
    std::size_t skippedLines = 0;
};
ParsedItemList parseItemListFile(std::string_view gbkBytes);

// One line of a file as read.
struct ItemListFileLine {
    std::string bytes;           // exactly as in the file, its line end included (if any)
    std::optional<ItemRow> row;  // what it reads as; none for a line that is not a row
};

// A whole list file as read.
struct ItemListFileRead {
    std::vector<ItemListFileLine> lines;
    std::uintmax_t byteCount = 0;  // of the whole file
    std::size_t rows = 0;
    std::size_t skippedLines = 0;  // lines that are not rows, blank ones included
    // The number (from 1) of the first line that is neither a row nor blank (only spaces,
    // tabs and a CR); 0 when there is none.
    std::size_t firstBadLine = 0;

    std::vector<ItemRow> itemRows() const;
};
// Reads a list file without ever holding more than `maxBytes` of it. Fails as Missing when
// there is no file, Unreadable when it cannot be read (a folder, a pipe, a device, no
// permission: nothing there is waited on),
// TooLarge when it holds more than `maxBytes` and OverLimit when it holds more than
// `maxRows` rows; either is not read further.
Result<ItemListFileRead> readItemListFile(
    const std::filesystem::path& file,
    std::size_t maxRows = std::numeric_limits<std::size_t>::max(),
    std::uintmax_t maxBytes = kMaxItemListFileBytes);

// Why `file` cannot be an item list file of the command line: the folder it names is not
// there (or is no folder). Such a folder is never made: a mistyped path would otherwise
// leave the seller's rows somewhere unlooked-for. Missing, naming both; nothing when the
// folder is there.
std::optional<Failure> listFolderRefusal(const std::filesystem::path& file);

// The rows of `before` that are not in `rowsLeft`: what a run took out of the list. Rows
// compare by all four fields; of equal rows, as many are taken as `rowsLeft` holds fewer.
// A row without an ID is never taken (a run drops those without harvesting them).
std::vector<ItemRow> takenItemRows(const std::vector<ItemRow>& before,
                                   const std::vector<ItemRow>& rowsLeft);

// The file as read now, less one line for each row of `rowsTaken` (the first line of an
// equal row, from the top); every other line keeps its own bytes, lines another command
// added meanwhile included.
std::string itemListFileWithout(const ItemListFileRead& read,
                                const std::vector<ItemRow>& rowsTaken);

// Export ("导出列表"), after the save dialog. Writes the file (replacing it) and says
// "宝贝列表已经成功导出！"; fails as Unwritable, with a message for the seller, when the
// file could not be written. An empty list writes nothing and has nothing to say (no rows,
// an empty message).
Result<ItemListFileDone> exportItemList(const ItemList& list, const std::filesystem::path& file);

// A list file saved as UTF-8, as most editors and spreadsheet programs save text: it starts
// with the UTF-8 byte-order mark, or it is valid UTF-8 throughout and holds non-ASCII
// characters (text in the GBK family with Chinese in it is practically never valid UTF-8).
bool isUtf8ListFile(std::string_view bytes);

// Import ("导入列表"), after the open dialog. Reads the file (GBK family, or UTF-8 as
// isUtf8ListFile tells), replaces every row of the list with its rows and says
// "已经成功导入宝贝列表！" (title "温馨提示："). A file that cannot be read (Missing,
// Unreadable), is too large (TooLarge) or holds no row (Invalid: a file picked by mistake)
// leaves the list as it was and fails with a message for the seller saying so; so does a
// locked list (Unwritable).
// With ItemList::Import::Append the file's rows go after the list's own instead; `undo`, when
// given, gets what ItemList::putBack needs to take the import back.
Result<ItemListFileDone> importItemList(ItemList& list, const std::filesystem::path& file,
                                        ItemList::Import how = ItemList::Import::Replace,
                                        ItemList::RemovedRows* undo = nullptr);

}  // namespace quobix
