#pragma once
// Item list files as the commands read them: every line a row, or the file is refused, so
// that no command rewrites a file that is not an item list.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

#include "collect/item_list.h"

namespace quobix::cli {

enum class EmptyList { Refused, Allowed };

// The rows of the list file; std::nullopt (with a message on `err`) when it cannot be read
// or holds a line that is not a row. Blank lines are skipped. A file without rows is refused
// unless `empty` allows it.
std::optional<std::vector<ItemRow>> readListFile(const std::filesystem::path& file,
                                                 std::ostream& err, EmptyList empty);

}  // namespace quobix::cli
