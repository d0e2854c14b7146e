#pragma once
// Files that one process of this program owns while it works on them: opened without ever
// blocking on something that is not a regular file (a pipe, a device; see regular_file.h),
// and held under an advisory lock, so that a second process finds them taken at once. The system
// lets the lock go when its process ends in any way, a kill included, so a file left by a killed
// process can be taken again.

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quobix {

// Whether another process holds the lock of the file at `file` now (false when there is no
// such file, or it cannot be opened).
bool lockedByAnotherProcess(const std::filesystem::path& file);

// An open regular file under this process's exclusive lock, for reading and appending.
class LockedFile {
public:
    // A new file at `file` holding `firstBytes`: written and locked under a temporary name,
    // then linked into place, so that no other process ever finds it incomplete or unlocked.
    // std::nullopt when something is at `file` already (it is left alone); Unwritable when the
    // file could not be made.
    static Result<std::optional<LockedFile>> createNew(const std::filesystem::path& file,
                                                       std::string_view firstBytes);
    // The regular file at `file`, locked; std::nullopt when another process holds its lock.
    // Fails as openRegularDescriptor says for what is not a regular file or cannot be opened.
    static Result<std::optional<LockedFile>> openExisting(const std::filesystem::path& file);

    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    // Every byte of the file as it is now; TooLarge, nothing read, when it is larger than
    // `maxBytes`.
    Result<std::string> readAll(
        std::uintmax_t maxBytes = std::numeric_limits<std::uintmax_t>::max()) const;
    // Cuts the file to its first `size` bytes.
    Status truncate(std::uintmax_t size);
    // Appends `bytes` at the end with one write to the system (repeated only where the system
    // took part of it), and gives where in the file they begin; Unwritable when they could
    // not all be written.
    Result<std::uintmax_t> append(std::string_view bytes);
    // The `length` bytes at `offset`; Unreadable when the file does not hold them all. Not
    // while another thread appends (on Windows the two share the file's position).
    Result<std::string> readAt(std::uintmax_t offset, std::size_t length) const;
    // Lets go of the lock and the file; the object then writes nothing more.
    void close();
    bool isOpen() const { return m_fd >= 0; }
    const std::filesystem::path& path() const { return m_path; }

private:
    LockedFile(int fd, std::filesystem::path path);

    int m_fd = -1;
    std::filesystem::path m_path;
};

}  // namespace quobix
