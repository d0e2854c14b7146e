#include "base/locked_file.h"

#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return Failure{FailureKind::Unwritable, "无法写入 " + file.string() + "：" + why};
}

Failure cannotRead(const fs::path& file, const std::string& why) {
    return Failure{FailureKind::Unreadable, "无法读取 " + file.string() + "：" + why};
}

bool lockNow(int fd, int how) {
    while (::flock(fd, how | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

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
    const bool free = lockNow(opened->fd, LOCK_SH);
    ::close(opened->fd);  // lets the shared lock go with it
    return !free && errno == EWOULDBLOCK;
}

LockedFile::LockedFile(int fd, fs::path path) : m_fd(fd), m_path(std::move(path)) {}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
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
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return cannotWrite(file, errnoText(errno));
    }
    LockedFile locked(fd, file);
    Status written = lockNow(fd, LOCK_EX) ? locked.append(firstBytes)
                                          : Status(cannotWrite(file, errnoText(errno)));
    bool exists = false;
    if (written && ::link(temporary.c_str(), file.c_str()) != 0) {
        exists = errno == EEXIST;
        written = cannotWrite(file, errnoText(errno));
    }
    ::unlink(temporary.c_str());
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
    if (!lockNow(opened->fd, LOCK_EX)) {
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
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        return cannotRead(m_path, errnoText(errno));
    }
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size > maxBytes) {
        return Failure{FailureKind::TooLarge,
                       m_path.string() + " 大于 " + std::to_string(maxBytes) + " 字节"};
    }
    return readWholeDescriptor(m_fd, m_path, maxBytes, size);
}

Status LockedFile::truncate(std::uintmax_t size) {
    if (m_fd < 0 || ::ftruncate(m_fd, static_cast<off_t>(size)) != 0) {
        return cannotWrite(m_path, m_fd < 0 ? "它已关闭" : errnoText(errno));
    }
    return Done{};
}

Status LockedFile::append(std::string_view bytes) {
    if (m_fd < 0) {
        return cannotWrite(m_path, "它已关闭");
    }
    const off_t end = ::lseek(m_fd, 0, SEEK_END);
    if (end < 0) {
        return cannotWrite(m_path, errnoText(errno));
    }
    while (!bytes.empty()) {
        const ssize_t put = ::write(m_fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            // Whatever part went in is taken back, so the file never ends in half an append.
            static_cast<void>(::ftruncate(m_fd, end));
            return cannotWrite(m_path, errnoText(error));
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return Done{};
}

void LockedFile::close() {
    if (m_fd >= 0) {
        ::close(m_fd);  // the lock goes with the last descriptor of the file
        m_fd = -1;
    }
}

}  // namespace quobix
