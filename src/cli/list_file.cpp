/*
 * Reads, checks and builds item list files for the commands. readListFile rewords the reader's
 * failures as printable messages and also refuses a file with a bad line or, when asked, one
 * without rows. What it returns can go to appendedListFile, which builds the new contents in
 * memory, and writeListFile puts such contents in place of the file.
 */
#include "cli/list_file.h"

#include <string>

#include "base/atomic_file.h"

namespace quobix::cli {

Result<ItemListFileRead> readListFile(const std::filesystem::path& file, EmptyList empty,
                                      std::size_t maxRows) {
    Result<ItemListFileRead> read = readItemListFile(file, maxRows);
    const std::string name = file.string();
    if (!read) {
        // The kind is passed on unchanged, so a caller can still tell the causes apart after the
        // rewording.
        const FailureKind kind = read.failure().kind;
        const std::string limit = std::to_string(maxRows);
        switch (kind) {
            case FailureKind::TooLarge:
                // Shifting by 20 turns bytes into whole MiB: 8388608 >> 20 is 8.
                return Failure{kind, "The list file " + name + " is larger than " +
                                         std::to_string(kMaxItemListFileBytes >> 20) +
                                         " MiB: not an item list."};
            case FailureKind::OverLimit:
                return Failure{kind, "The list file " + name + " holds more than " + limit +
                                         " rows; one run takes at most " + limit +
                                         ". Split it into several lists."};
            default:
                // The reader's words name the file and say why ("it is a folder").
                return Failure{kind, "Cannot read the list file " + name + " (" +
                                         read.failure().message + ")."};
        }
    }
    // Zero stands for no bad line. This test comes before the row count, so a file of nothing but
    // bad lines is reported by line, not as empty.
    if (read->firstBadLine != 0) {
        return Failure{FailureKind::Invalid, "The list file " + name +
                                                 " is not an item list: line " +
                                                 std::to_string(read->firstBadLine) +
                                                 " is not \"name||ID||price||address\"."};
    }
    if (read->rows == 0 && empty == EmptyList::Refused) {
        return Failure{FailureKind::Invalid, "The list file " + name + " holds no rows."};
    }
    return read;
}

Status writeListFile(const std::filesystem::path& file, const std::string& bytes) {
    // Whatever kind the replacement failed with, the caller sees Unwritable; the first message is
    // kept at the end.
    Status written = replaceFileContents(file, bytes);
    if (!written) {
        return Failure{FailureKind::Unwritable, "Could not write the list file " + file.string() +
                                                    ": " + written.failure().message};
    }
    return written;
}

std::string appendedListFile(const ItemListFileRead& read, const std::vector<ItemRow>& rows) {
    std::string bytes;
    for (const ItemListFileLine& line : read.lines) {
        bytes += line.bytes;
    }
    // Testing for \n accepts \r\n too. An empty file gets no line end, so its first row starts at
    // the first byte.
    if (!bytes.empty() && !bytes.ends_with('\n')) {
        bytes += "\r\n";  // the last line had no line end: the first new row starts a line
    }
    return bytes + itemListFileBytes(rows);
}

}  // namespace quobix::cli
