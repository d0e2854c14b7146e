/*
 * Opens a path only if a regular file is behind it, and reads it whole under a size limit.
 * openRegularDescriptor, written once for each system, does the checks and returns the descriptor
 * with size, mode and owner; the caller must close that descriptor. RegularFile takes it over and
 * closes it when destroyed, and readRegularFile joins opening and reading in one call.
 * readWholeDescriptor serves any open descriptor and leaves it open.
 */
#include "base/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "base/path_text.h"
#include "base/windows_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quobix {
namespace {

std::string errnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

Failure unreadable(const std::filesystem::path& file, const std::string& why) {
    return Failure{FailureKind::Unreadable, "无法读取 " + utf8Of(file) + "：" + why};
}

}  // namespace

#ifdef _WIN32

Result<OpenedRegularFile> openRegularDescriptor(const std::filesystem::path& file, int accessFlags,
                                                LinkPolicy links) {
    std::error_code ec;
    // symlink_status looks at the link itself, where exists and is_directory below follow it. An
    // error in these checks does not stop the call: opening the file then gives the reason.
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
    if (std::filesystem::is_symlink(status)) {
        if (links == LinkPolicy::Refuse) {
            return unreadable(file, "它是链接，这里不跟随链接");
        }
        // A link without a target is told apart here; otherwise the open would report it as a
        // missing file.
        if (!std::filesystem::exists(file, ec)) {
            return unreadable(file, "它是指向不存在之处的链接");
        }
    }
    if (std::filesystem::is_directory(file, ec)) {
        return unreadable(file, "它是文件夹");
    }
    const DWORD access = GENERIC_READ | ((accessFlags & O_RDWR) != 0 ? GENERIC_WRITE : 0);
    const int fd = openSystemFile(file, access, OPEN_EXISTING);
    if (fd < 0) {
        if (errno == ENOENT) {
            return Failure{FailureKind::Missing, "没有文件 " + utf8Of(file)};
        }
        return unreadable(file, errnoText(errno));
    }
    // A console, a printer port or a pipe under a file's name: never a file to read.
    if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) != FILE_TYPE_DISK) {
        ::_close(fd);
        return unreadable(file, "它不是普通文件（是设备、管道或套接字）");
    }
    struct _stat64 info {};
    if (::_fstat64(fd, &info) != 0) {
        // Kept before closing, which may change errno.
        const int error = errno;
        ::_close(fd);
        return unreadable(file, errnoText(error));
    }
    // Who else may read it is an access list's matter on Windows, not the mode's.
    return OpenedRegularFile{fd, static_cast<std::uintmax_t>(info.st_size), 0600, 0};
}

namespace {
// Windows gives no owner number, so openRegularDescriptor returns 0 there and the answer does not
// depend on it. Its fixed mode 0600 likewise makes openToOthers false.
bool ownedByThisUser(unsigned) {
    return true;
}
void closeDescriptor(int fd) {
    ::_close(fd);
}
std::int64_t readAt(int fd, char* buffer, std::size_t size, std::uintmax_t offset) {
    return readSystemFileAt(fd, buffer, size, offset);
}
}  // namespace

#else

Result<OpenedRegularFile> openRegularDescriptor(const std::filesystem::path& file, int accessFlags,
                                                LinkPolicy links) {
    // O_NONBLOCK: a pipe opens at once instead of waiting for a writer; it is refused below.
    int flags = accessFlags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // With O_NOFOLLOW the open itself refuses a link as the last part of the path, so no link can
    // slip in between a check and the open.
    if (links == LinkPolicy::Refuse) {
        flags |= O_NOFOLLOW;
    }
    int fd = -1;
    do {
        fd = ::open(file.c_str(), flags);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Copied because the lstat below may overwrite errno.
        const int error = errno;
        if (error == ENOENT) {
            // ENOENT also comes from a link whose target is gone. lstat sees the link itself, so
            // that case is reported as Unreadable and only a name with nothing behind it as
            // Missing.
            struct stat link {};
            if (::lstat(file.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
                return unreadable(file, "它是指向不存在之处的链接");
            }
            return Failure{FailureKind::Missing, "没有文件 " + utf8Of(file)};
        }
        // The same error has two causes: a link met under O_NOFOLLOW, or links that lead in a
        // circle when following is allowed.
        if (error == ELOOP) {
            return unreadable(
                file, links == LinkPolicy::Refuse ? "它是链接，这里不跟随链接" : "它是循环链接");
        }
        // Comes up when a folder is opened for writing; opened for reading only, a folder succeeds
        // and is caught by the mode check further down.
        if (error == EISDIR) {
            return unreadable(file, "它是文件夹");
        }
        if (error == ENXIO) {  // a socket, a device without its driver, a pipe without reader
            return unreadable(file, "它不是普通文件（是设备、管道或套接字）");
        }
        return unreadable(file, errnoText(error));
    }
    // Asks the descriptor, not the path, so size, mode and owner belong to the file that was
    // opened even if the name has changed hands.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return unreadable(file, errnoText(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return unreadable(
            file, S_ISDIR(info.st_mode) ? "它是文件夹" : "它不是普通文件（是设备、管道或套接字）");
    }
    // Reads and writes of a regular file never wait anyway; the flag is cleared so that
    // nothing later mistakes the file for a pipe, and writes stay whole.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // 07777 keeps the permission bits and drops the file type, which has been checked already.
    return OpenedRegularFile{fd, static_cast<std::uintmax_t>(info.st_size),
                             static_cast<unsigned>(info.st_mode & 07777),
                             static_cast<unsigned>(info.st_uid)};
}

namespace {
// Compares with the effective user, the one whose rights the system applies to file access.
bool ownedByThisUser(unsigned owner) {
    return owner == ::geteuid();
}
void closeDescriptor(int fd) {
    ::close(fd);
}
std::int64_t readAt(int fd, char* buffer, std::size_t size, std::uintmax_t offset) {
    return ::pread(fd, buffer, size, static_cast<off_t>(offset));
}
}  // namespace

#endif

Result<RegularFile> RegularFile::open(const std::filesystem::path& file, LinkPolicy links) {
    const Result<OpenedRegularFile> opened = openRegularDescriptor(file, O_RDONLY, links);
    if (!opened) {
        return opened.failure();
    }
    // 077 picks the rights of group and others: mode 0640 leaves 040, so the file counts as open
    // to others, while 0600 leaves 0.
    return RegularFile(opened->fd, file, opened->size, (opened->mode & 077) != 0,
                       ownedByThisUser(opened->owner));
}

RegularFile::RegularFile(int fd, std::filesystem::path file, std::uintmax_t size, bool openToOthers,
                         bool ownedByUser)
    : m_fd(fd),
      m_file(std::move(file)),
      m_size(size),
      m_openToOthers(openToOthers),
      m_ownedByUser(ownedByUser) {}

// The source gives up its descriptor and keeps -1, so just one of the two objects closes it.
RegularFile::RegularFile(RegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)),
      m_file(std::move(other.m_file)),
      m_size(other.m_size),
      m_openToOthers(other.m_openToOthers),
      m_ownedByUser(other.m_ownedByUser) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far would leak if it were overwritten without closing.
        if (m_fd >= 0) {
            closeDescriptor(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_file = std::move(other.m_file);
        m_size = other.m_size;
        m_openToOthers = other.m_openToOthers;
        m_ownedByUser = other.m_ownedByUser;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (m_fd >= 0) {
        closeDescriptor(m_fd);
    }
}

// Reads from the first byte to the end, whatever the descriptor's position, and trusts the bytes
// received rather than `sizeHint`. With a limit of 100000 and a file grown to 120000, full chunks
// give 65536, which is kept, then 54464, which would make 120000, so the result is TooLarge. A
// file of exactly `maxBytes` passes.
Result<std::string> readWholeDescriptor(int fd, const std::filesystem::path& file,
                                        std::uintmax_t maxBytes, std::uintmax_t sizeHint) {
    const auto tooLarge = [&] {
        return Failure{FailureKind::TooLarge,
                       utf8Of(file) + " 大于 " + std::to_string(maxBytes) + " 字节"};
    };
    std::string bytes;
    // The hint only saves regrowing the string; it is capped so that a huge size cannot reserve
    // more than the limit allows.
    bytes.reserve(static_cast<std::size_t>(std::min(sizeHint, maxBytes)));
    char chunk[65536];
    for (;;) {
        // The offset is the number of bytes gathered so far, so a short read goes on where it
        // stopped and an interrupted one is repeated at the same place.
        const std::int64_t got = readAt(fd, chunk, sizeof chunk, bytes.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return unreadable(file, errnoText(errno));
        }
        if (got == 0) {
            return bytes;
        }
        // Read on past any size taken before: a file that grew since is still caught.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            return tooLarge();
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

Result<std::string> RegularFile::readAll(std::uintmax_t maxBytes) {
    // m_size dates from the opening: a file already too large then is refused without reading, and
    // later growth is caught while reading.
    if (m_size > maxBytes) {
        return Failure{FailureKind::TooLarge,
                       utf8Of(m_file) + " 大于 " + std::to_string(maxBytes) + " 字节"};
    }
    return readWholeDescriptor(m_fd, m_file, maxBytes, m_size);
}

Result<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                    LinkPolicy links) {
    Result<RegularFile> opened = RegularFile::open(file, links);
    if (!opened) {
        return opened.failure();
    }
    // The text is complete before `opened` is destroyed, which closes the file.
    return opened->readAll(maxBytes);
}

}  // namespace quobix
