#pragma once
// Item list files as the commands read and write them: a file whose every line is a row (or
// blank), or the file is refused, so that no command rewrites a file that is not an item
// list; lines written back exactly as they were read; and the file held while a command
// works on it, so that a harvest and a collect never write it at once.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/file_lock.h"
#include "base/result.h"
#include "session/item_rows.h"

namespace quobix {

class ItemList;
struct ItemListFileRead;

enum class EmptyList { Refused, Allowed };

// How long a command waits for another one that holds the list file.
inline constexpr std::chrono::seconds kListLockWait{10};

// Why `file` cannot be a command's Item list file: the folder it names is not there (a
// mistyped path; no folder is made for it). Missing, naming both; nothing when the folder is
// there.
std::optional<Failure> listFileRefusal(const std::filesystem::path& file);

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

// The list file a harvest works on, held from its opening to its end so that no collect
// appends to it while the run takes rows out of it, and read once.
class HarvestListFile {
public:
    // Fails as Unwritable, with the message the command prints, when another command keeps
    // the file past `wait`; else as readListFile fails for a list that a run cannot take
    // (none, not a list, empty, more rows than a run takes).
    static Result<std::unique_ptr<HarvestListFile>> open(const std::filesystem::path& file,
                                                         std::chrono::milliseconds wait);

    ~HarvestListFile();
    HarvestListFile(const HarvestListFile&) = delete;
    HarvestListFile& operator=(const HarvestListFile&) = delete;

    const std::filesystem::path& file() const { return m_file; }
    std::vector<ItemRow> rows() const;

    // The file as it is now, less the lines of the rows the run harvested (the rows of the
    // start that `list` lacks); every other line stays byte for byte: the rows that failed,
    // were never reached or have no ID, and lines another writer added during the run (an
    // editor does not ask for the lock). A file removed meanwhile comes back with the rows
    // left; nothing taken leaves the file untouched.
    Status writeBack(const ItemList& list) const;

private:
    HarvestListFile(std::filesystem::path file, FileLock lock,
                    std::unique_ptr<ItemListFileRead> read);

    std::filesystem::path m_file;
    FileLock m_lock;
    std::unique_ptr<ItemListFileRead> m_read;
};

}  // namespace quobix
