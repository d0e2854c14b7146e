#pragma once
// Item list files as the commands read and write them: a file whose every line is a row (or
// blank), or the file is refused, so that no command rewrites a file that is not an item
// list; and lines written back exactly as they were read.

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <vector>

#include "collect/item_list.h"
#include "collect/item_list_file.h"

namespace quobix::cli {

enum class EmptyList { Refused, Allowed };

// The list file as read; std::nullopt (with a message on `err` and the command's exit code in
// `exitCode`) when it is missing or unreadable, larger than a list file can be, holds more
// than `maxRows` rows, holds a line that is neither a row nor blank, or (unless `empty`
// allows it) holds no row.
std::optional<ItemListFileRead> readListFile(const std::filesystem::path& file, std::ostream& err,
                                             EmptyList empty, std::size_t maxRows, int& exitCode);

// Replaces the file with `bytes`; false (with a message on `err`) when it cannot be written.
bool writeListFile(const std::filesystem::path& file, const std::string& bytes, std::ostream& err);

// The file as read with `rows` appended after its last line.
std::string appendedListFile(const ItemListFileRead& read, const std::vector<ItemRow>& rows);

}  // namespace quobix::cli
