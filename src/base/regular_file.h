#pragma once
// Reading a file the program did not make itself. Whatever sits at the name (a pipe, a
// device, a socket, a folder) is refused without waiting on it: opening a pipe for reading
// would otherwise wait for a writer that never comes, and the program would hang.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>

#include "base/result.h"

namespace quobix {

enum class LinkPolicy {
    Follow,  // a symbolic link at the name is read through
    Refuse,  // a symbolic link at the name is refused as Unreadable
};

// Opens `file` for `accessFlags` (O_RDONLY or O_RDWR) without waiting on whatever is at the
// name, and checks the open file itself is a regular one, so nothing can be swapped in
// between. Returns the descriptor (blocking mode, close-on-exec), which the caller closes;
// fails as RegularFile::open says.
struct OpenedRegularFile {
    int fd = -1;
    std::uintmax_t size = 0;
    unsigned mode = 0;  // the permission bits
    unsigned owner = 0;
};
Result<OpenedRegularFile> openRegularDescriptor(const std::filesystem::path& file, int accessFlags,
                                                LinkPolicy links = LinkPolicy::Follow);

// Every byte of the open `fd` from its start, whatever its file position; `file` names it in
// the failures, `sizeHint` is the size expected. Fails as TooLarge past `maxBytes`,
// Unreadable when a read fails.
Result<std::string> readWholeDescriptor(
    int fd, const std::filesystem::path& file,
    std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max(),
    std::uintmax_t sizeHint = 0);

// An open, read-only regular file; closed when it goes.
class RegularFile {
public:
    // Fails as Missing when nothing is at `file`, as Unreadable for anything but a regular
    // file (a folder, a pipe, a device, a socket, a refused link) or one that cannot be
    // opened; the message names the file and says why in plain words.
    static Result<RegularFile> open(const std::filesystem::path& file,
                                    LinkPolicy links = LinkPolicy::Follow);

    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // The file's size when it was opened.
    std::uintmax_t size() const { return m_size; }
    // The operating system's handle, for calls on the open file itself (fchmod).
    int descriptor() const { return m_fd; }
    // Whether the file was readable or writable by others than its owner when it was opened,
    // and whether it belongs to the user running the program.
    bool openToOthers() const { return m_openToOthers; }
    bool ownedByUser() const { return m_ownedByUser; }

    // Every byte from the start. Fails as TooLarge past `maxBytes` (also when the file grew
    // since it was opened), Unreadable when a read fails.
    Result<std::string> readAll(
        std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max());

private:
    RegularFile(int fd, std::filesystem::path file, std::uintmax_t size, bool openToOthers,
                bool ownedByUser);

    int m_fd = -1;
    std::filesystem::path m_file;
    std::uintmax_t m_size = 0;
    bool m_openToOthers = false;
    bool m_ownedByUser = true;
};

// Opens and reads a whole regular file (RegularFile::open, then readAll).
Result<std::string> readRegularFile(
    const std::filesystem::path& file,
    std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max(),
    LinkPolicy links = LinkPolicy::Follow);

}  // namespace quobix
