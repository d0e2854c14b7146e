#pragma once
// One writer at a time for a file that several commands may work on (an item list that a
// harvest writes back while a collect appends to it): an advisory lock on "<file>.lock"
// beside the file, taken for as long as the work goes on. The holder removes the lock file
// when it lets go; a holder that dies lets go with it, so a crash never leaves the file
// locked.

#include <chrono>
#include <filesystem>

#include "base/result.h"

namespace quobix {

class FileLock {
public:
    // The lock on `file` (a link at `file` is followed, so every path to one file shares its
    // lock), waiting at most `wait` for another holder to let go. Fails as Unwritable, the
    // message naming the file, when another holder keeps it past that. A lock that cannot
    // be had (the lock path is a link, a folder or another non-file; no lock file can be
    // made there; the file system keeps no locks) fails as Invalid, the message naming the
    // lock path and what is wrong with it: work that goes on without its lock is what the
    // lock is there to prevent.
    static Result<FileLock> acquire(const std::filesystem::path& file,
                                    std::chrono::milliseconds wait);

    FileLock() = default;
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Lets go now (also done when the lock goes).
    void release();

private:
    FileLock(int fd, std::filesystem::path lockFile);

    int m_fd = -1;
    std::filesystem::path m_lockFile;
};

// "<file>.lock", beside the file a link at `file` leads to: the lock file acquire uses.
std::filesystem::path lockFilePath(const std::filesystem::path& file);

}  // namespace quobix
