#include "base/file_lock.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "base/windows_files.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quobix {
namespace {

constexpr std::chrono::milliseconds kRetryPause{50};

#ifdef _WIN32

// Never through a link; a folder at the name fails to open.
int openLockFile(const std::filesystem::path& lockFile) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(lockFile, ec))) {
        errno = ELOOP;
        return -1;
    }
    if (std::filesystem::is_directory(lockFile, ec)) {
        errno = EISDIR;
        return -1;
    }
    return openSystemFile(lockFile, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
}
bool isRegularFile(int fd) {
    return ::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) == FILE_TYPE_DISK;
}
bool lockAtOnce(int fd) {
    return lockSystemFile(fd, true);
}
// Windows removes no file that another process holds open, so a lock file that was opened
// is still the one at its name.
bool stillAt(int, const std::filesystem::path&) {
    return true;
}
void closeFile(int fd) {
    ::_close(fd);
}
void closeAndRemove(int fd, const std::filesystem::path& lockFile) {
    ::_close(fd);
    std::error_code ignored;
    std::filesystem::remove(lockFile, ignored);  // stays while another process has it open
}

#else

// Never blocking on a pipe or a device at the name, and never through a link.
int openLockFile(const std::filesystem::path& lockFile) {
    return ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
}
bool isRegularFile(int fd) {
    struct stat opened {};
    return ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
}
bool lockAtOnce(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Whether `fd` is still the file at `path`: a holder removes the lock file as it lets go, so
// a lock taken on a file that was removed meanwhile guards nothing.
bool stillAt(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void closeFile(int fd) {
    ::close(fd);
}

// Removed while still held: whoever opens the name next makes a new lock file, and one
// that opened this one already sees it gone once it has the lock (stillAt).
void closeAndRemove(int fd, const std::filesystem::path& lockFile) {
    ::unlink(lockFile.c_str());
    ::close(fd);
}

#endif

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

Failure unusableLock(const std::filesystem::path& lockFile, const std::string& what) {
    return Failure{FailureKind::Invalid,
                   "锁文件 " + utf8Of(lockFile) + " " + what + "，无法加锁；请删除或修正它后再试"};
}

// Why the lock file cannot be opened as one, from the failed open's errno.
std::string openFailure(int error) {
    switch (error) {
        case ELOOP:
            return "是一个链接";
        case EISDIR:
            return "是一个文件夹";
        default:
            return std::string("无法创建或打开（") + errnoText(error) + "）";
    }
}

}  // namespace

std::filesystem::path lockFilePath(const std::filesystem::path& file) {
    std::filesystem::path lock = linkTarget(file).valueOr(file);
    lock += ".lock";
    return lock;
}

Result<FileLock> FileLock::acquire(const std::filesystem::path& file,
                                   std::chrono::milliseconds wait) {
    const std::filesystem::path lockFile = lockFilePath(file);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int fd = openLockFile(lockFile);
        if (fd < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unusableLock(lockFile, openFailure(errno));
        }
        if (!isRegularFile(fd)) {
            closeFile(fd);
            return unusableLock(lockFile, "不是普通文件");
        }
        if (lockAtOnce(fd)) {
            if (stillAt(fd, lockFile)) {
                return FileLock(fd, lockFile);
            }
            closeFile(fd);
            continue;  // the holder before removed it: take the new one
        }
        const int error = errno;
        closeFile(fd);
        if (error != EWOULDBLOCK && error != EINTR) {
            return unusableLock(lockFile,
                                std::string("所在的文件系统不能加锁（") + errnoText(error) + "）");
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return Failure{FailureKind::Unwritable, utf8Of(file) + " 正被另一个命令使用"};
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

FileLock::FileLock(int fd, std::filesystem::path lockFile)
    : m_fd(fd), m_lockFile(std::move(lockFile)) {}

FileLock::FileLock(FileLock&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_lockFile(std::move(other.m_lockFile)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_lockFile = std::move(other.m_lockFile);
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    if (m_fd < 0) {
        return;
    }
    closeAndRemove(m_fd, m_lockFile);
    m_fd = -1;
}

}  // namespace quobix
