#include "cli/list_file.h"

#include <ostream>
#include <string>

#include "base/atomic_file.h"
#include "cli/cli_context.h"

namespace quobix::cli {

std::optional<ItemListFileRead> readListFile(const std::filesystem::path& file, std::ostream& err,
                                             EmptyList empty, std::size_t maxRows, int& exitCode) {
    exitCode = kExitNoInput;
    ItemListFileRead read = readItemListFile(file, maxRows);
    switch (read.status) {
        case ItemListFileRead::Status::Read:
            break;
        case ItemListFileRead::Status::Unreadable:
            err << "Cannot read the list file " << file.string()
                << " (missing, a folder, or not readable).\n";
            return std::nullopt;
        case ItemListFileRead::Status::TooLarge:
            err << "The list file " << file.string() << " is larger than "
                << (kMaxItemListFileBytes >> 20) << " MiB: not an item list.\n";
            return std::nullopt;
        case ItemListFileRead::Status::TooManyRows:
            err << "The list file " << file.string() << " holds more than " << maxRows
                << " rows; one run takes at most " << maxRows << ". Split it into several lists.\n";
            exitCode = kExitNotStarted;
            return std::nullopt;
    }
    if (read.firstBadLine != 0) {
        err << "The list file " << file.string() << " is not an item list: line "
            << read.firstBadLine << " is not \"name||ID||price||address\".\n";
        return std::nullopt;
    }
    if (read.rows == 0 && empty == EmptyList::Refused) {
        err << "The list file " << file.string() << " holds no rows.\n";
        return std::nullopt;
    }
    exitCode = kExitOk;
    return read;
}

bool writeListFile(const std::filesystem::path& file, const std::string& bytes, std::ostream& err) {
    std::string reason;
    if (replaceFileContents(file, bytes, &reason)) {
        return true;
    }
    err << "Could not write the list file " << file.string() << ": " << reason << "\n";
    return false;
}

std::string appendedListFile(const ItemListFileRead& read, const std::vector<ItemRow>& rows) {
    std::string bytes;
    for (const ItemListFileLine& line : read.lines) {
        bytes += line.bytes;
    }
    if (!bytes.empty() && !bytes.ends_with('\n')) {
        bytes += "\r\n";  // the last line had no line end: the first new row starts a line
    }
    return bytes + itemListFileBytes(rows);
}

}  // namespace quobix::cli
