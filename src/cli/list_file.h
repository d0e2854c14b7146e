#pragma once
// Item list files as the commands read and write them: a file whose every line is a row (or
// blank), or the file is refused, so that no command rewrites a file that is not an item
// list; and lines written back exactly as they were read.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"

namespace quobix::cli {

enum class EmptyList { Refused, Allowed };

// The list file as read. Fails, with the message the command prints, when it is missing or
// unreadable (Missing, Unreadable), larger than a list file can be (TooLarge), holds more than
// `maxRows` rows (OverLimit), holds a line that is neither a row nor blank, or (unless
// `empty` allows it) holds no row (Invalid).
Result<ItemListFileRead> readListFile(const std::filesystem::path& file, EmptyList empty,
                                      std::size_t maxRows);

// Replaces the file with `bytes`; fails as Unwritable, with the message the command prints.
Status writeListFile(const std::filesystem::path& file, const std::string& bytes);

// The file as read with `rows` appended after its last line.
std::string appendedListFile(const ItemListFileRead& read, const std::vector<ItemRow>& rows);

}  // namespace quobix::cli
