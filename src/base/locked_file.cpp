/*
 * Holds a file open under an exclusive advisory lock until it is closed. createNew and
 * openExisting both hand the descriptor to a LockedFile before they try the lock, so a return on
 * failure closes it again. The helpers in the unnamed namespace cover the differing system calls
 * of Windows and POSIX; their callers take the reason for a failure from errno, and must do so
 * before another call changes it. Reading, appending and cutting all refuse once the descriptor is
 * -1.
 */
#include "base/locked_file.h"

#include "base/hard_link.h"
#include "base/path_text.h"
#include "base/regular_file.h"
#include "base/windows_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <random>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace quobix {
namespace {

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

Failure cannotWrite(const fs::path& file, const std::string& why) {
    return Failure{FailureKind::Unwritable, "无法写入 " + utf8Of(file) + "：" + why};
}

Failure cannotRead(const fs::path& file, const std::string& why) {
    return Failure{FailureKind::Unreadable, "无法读取 " + utf8Of(file) + "：" + why};
}

enum class LockKind { Shared, Exclusive };

#ifdef _WIN32

bool lockNow(int fd, LockKind kind) {
    return lockSystemFile(fd, kind == LockKind::Exclusive);
}
int createExclusive(const fs::path& file) {
    return openSystemFile(file, GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
}
void removeName(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}
void closeDescriptor(int fd) {
    ::_close(fd);
}
bool truncateTo(int fd, std::int64_t size) {
    return ::_chsize_s(fd, size) == 0;
}
std::int64_t seekEnd(int fd) {
    return ::_lseeki64(fd, 0, SEEK_END);
}
bool sizeOf(int fd, std::uintmax_t& size) {
    struct _stat64 status {};
    if (::_fstat64(fd, &status) != 0) {
        return false;
    }
    size = static_cast<std::uintmax_t>(status.st_size);
    return true;
}
// Takes at most 0x40000000 bytes a call, since _write returns its count as an int; the loop in
// append sends the rest.
std::int64_t writeSome(int fd, std::string_view bytes) {
    const unsigned chunk =
        bytes.size() > 0x40000000U ? 0x40000000U : static_cast<unsigned>(bytes.size());
    return ::_write(fd, bytes.data(), chunk);
}
std::int64_t readSomeAt(int fd, char* into, std::size_t length, std::uintmax_t offset) {
    if (::_lseeki64(fd, static_cast<std::int64_t>(offset), SEEK_SET) < 0) {
        return -1;
    }
    const unsigned chunk = length > 0x40000000U ? 0x40000000U : static_cast<unsigned>(length);
    return ::_read(fd, into, chunk);
}

#else

// LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of waiting. Only an interrupted
// call is tried again; any other errno is left for the caller to tell "taken" from a real error.
bool lockNow(int fd, LockKind kind) {
    const int how = kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH;
    while (::flock(fd, how | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}
int createExclusive(const fs::path& file) {
    // O_EXCL fails when the name exists, so no other file is ever written into. O_CLOEXEC keeps
    // the descriptor out of programs started later, which would otherwise hold the flock after
    // this process closed it.
    return ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
void removeName(const fs::path& file) {
    ::unlink(file.c_str());
}
void closeDescriptor(int fd) {
    ::close(fd);
}
bool truncateTo(int fd, std::int64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}
std::int64_t seekEnd(int fd) {
    return ::lseek(fd, 0, SEEK_END);
}
bool sizeOf(int fd, std::uintmax_t& size) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return false;
    }
    size = static_cast<std::uintmax_t>(status.st_size);
    return true;
}
std::int64_t writeSome(int fd, std::string_view bytes) {
    return ::write(fd, bytes.data(), bytes.size());
}
// pread leaves the file position alone, so reading does not disturb the place append writes to.
std::int64_t readSomeAt(int fd, char* into, std::size_t length, std::uintmax_t offset) {
    return ::pread(fd, into, length, static_cast<off_t>(offset));
}

#endif

// The name stays in the folder of `file`, because a hard link cannot cross file systems. The
// multiplier is odd, so different counter values give different 32-bit products: even if the
// random device repeated itself, two calls in one process would get different names until the
// counter wraps.
fs::path temporaryBeside(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    fs::path temporary = file;
    temporary += ".new-" + std::to_string(device() ^ (counter.fetch_add(1) * 2654435761U));
    return temporary;
}

}  // namespace

bool lockedByAnotherProcess(const fs::path& file) {
    const Result<OpenedRegularFile> opened = openRegularDescriptor(file, O_RDONLY);
    if (!opened) {
        return false;
    }
    // A shared lock is enough to ask: it fails against an exclusive holder but not against another
    // caller asking the same question.
    const bool free = lockNow(opened->fd, LockKind::Shared);
    // Closing may change errno, which the last line still needs to tell a taken lock from another
    // failure.
    const int error = errno;
    closeDescriptor(opened->fd);  // lets the shared lock go with it
    errno = error;
    return !free && errno == EWOULDBLOCK;
}

LockedFile::LockedFile(int fd, fs::path path) : m_fd(fd), m_path(std::move(path)) {}

// The source is left with -1, so its destructor closes nothing and the lock has one owner.
LockedFile::LockedFile(LockedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        // The file held so far is closed, and its lock released, before the other one is taken
        // over; without the self check this would close the very descriptor being kept.
        close();
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

LockedFile::~LockedFile() {
    close();
}

Result<std::optional<LockedFile>> LockedFile::createNew(const fs::path& file,
                                                        std::string_view firstBytes) {
    const fs::path temporary = temporaryBeside(file);
    const int fd = createExclusive(temporary);
    if (fd < 0) {
        return cannotWrite(file, errnoText(errno));
    }
    // The object carries the final path although the descriptor was opened under the temporary
    // name: after the link both names mean the same file, so the lock holds for `file` as well.
    // Messages also name the file the caller asked for.
    LockedFile locked(fd, file);
    Status written = Done{};
    if (!lockNow(fd, LockKind::Exclusive)) {
        written = cannotWrite(file, errnoText(errno));
    } else if (const Result<std::uintmax_t> appended = locked.append(firstBytes); !appended) {
        written = appended.failure();
    }
    bool exists = false;
    if (written) {
        // Linking comes last, after lock and content. It fails when the name is taken, where a
        // POSIX rename would replace the file already there.
        if (const std::error_code linked = hardLink(temporary, file)) {
            exists = linked == std::errc::file_exists;
            written = cannotWrite(file, linked.message());
        }
    }
    // The temporary name goes on success and on failure alike; after a successful link the file
    // lives on under `file`.
    removeName(temporary);
    // Asked before `written`, which holds a failure in this case too: a taken name is an expected
    // answer, not an error.
    if (exists) {
        return std::optional<LockedFile>();
    }
    if (!written) {
        return written.failure();
    }
    return std::optional<LockedFile>(std::move(locked));
}

Result<std::optional<LockedFile>> LockedFile::openExisting(const fs::path& file) {
    const Result<OpenedRegularFile> opened = openRegularDescriptor(file, O_RDWR);
    if (!opened) {
        return opened.failure();
    }
    LockedFile locked(opened->fd, file);
    if (!lockNow(opened->fd, LockKind::Exclusive)) {
        // Only EWOULDBLOCK means that someone else holds the lock; other errors are failures.
        // Either way `locked` closes the descriptor on return.
        if (errno == EWOULDBLOCK) {
            return std::optional<LockedFile>();
        }
        return cannotWrite(file, errnoText(errno));
    }
    return std::optional<LockedFile>(std::move(locked));
}

Result<std::string> LockedFile::readAll(std::uintmax_t maxBytes) const {
    if (m_fd < 0) {
        return cannotRead(m_path, "它已关闭");
    }
    std::uintmax_t size = 0;
    if (!sizeOf(m_fd, size)) {
        return cannotRead(m_path, errnoText(errno));
    }
    // Checked before reading to spare the work; readWholeDescriptor applies the same limit again
    // to the bytes it really gets, in case the file grows in between.
    if (size > maxBytes) {
        return Failure{FailureKind::TooLarge,
                       utf8Of(m_path) + " 大于 " + std::to_string(maxBytes) + " 字节"};
    }
    return readWholeDescriptor(m_fd, m_path, maxBytes, size);
}

Status LockedFile::truncate(std::uintmax_t size) {
    // A size beyond the end would lengthen the file with zero bytes, so callers pass an offset
    // within it, such as one that append returned.
    if (m_fd < 0 || !truncateTo(m_fd, static_cast<std::int64_t>(size))) {
        return cannotWrite(m_path, m_fd < 0 ? "它已关闭" : errnoText(errno));
    }
    return Done{};
}

Result<std::uintmax_t> LockedFile::append(std::string_view bytes) {
    if (m_fd < 0) {
        return cannotWrite(m_path, "它已关闭");
    }
    // Seeking sets the position the writes below go on from and gives the offset to return. With
    // 100 bytes in the file and 10 to append, a write that takes 4 leaves 6 to go in at 104, and
    // the result is 100. Empty input writes nothing and returns the end.
    const std::int64_t end = seekEnd(m_fd);
    if (end < 0) {
        return cannotWrite(m_path, errnoText(errno));
    }
    while (!bytes.empty()) {
        const std::int64_t put = writeSome(m_fd, bytes);
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Saved first, because the truncation may overwrite errno and the message must give
            // the reason the write failed.
            const int error = errno;
            // Whatever part went in is taken back, so the file never ends in half an append.
            static_cast<void>(truncateTo(m_fd, end));
            return cannotWrite(m_path, errnoText(error));
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return static_cast<std::uintmax_t>(end);
}

Result<std::string> LockedFile::readAt(std::uintmax_t offset, std::size_t length) const {
    if (m_fd < 0) {
        return cannotRead(m_path, "它已关闭");
    }
    // The buffer has its full length from the start and is filled piece by piece, as a read may
    // return less than asked. With `offset` 100, `length` 8 and a file of 105 bytes, the first
    // read can give 5; the next, at 105, gives 0, and the call fails rather than return a part.
    std::string bytes(length, '\0');
    std::size_t got = 0;
    while (got < length) {
        const std::int64_t read = readSomeAt(m_fd, bytes.data() + got, length - got, offset + got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            return cannotRead(m_path, errnoText(errno));
        }
        if (read == 0) {
            return cannotRead(m_path, "文件比记录的短");
        }
        got += static_cast<std::size_t>(read);
    }
    return bytes;
}

// May be called repeatedly: -1 marks the file as closed, so the destructor does nothing after an
// explicit call.
void LockedFile::close() {
    if (m_fd >= 0) {
        closeDescriptor(m_fd);  // the lock goes with the last descriptor of the file
        m_fd = -1;
    }
}

}  // namespace quobix
