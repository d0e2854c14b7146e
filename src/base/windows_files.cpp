/*
 * Opens, locks and reads files through Windows calls while callers hold C runtime descriptors. An
 * opened handle is wrapped in a descriptor, and the lock and read functions turn that back into
 * the handle. Failed system calls pass through one translation into errno.
 */
#include "base/windows_files.h"

#ifdef _WIN32

#include <fcntl.h>
#include <io.h>

#include <cerrno>

namespace quobix {
namespace {

// With a low word of 0 the locked byte sits at 0x7FFFFFFF00000000, 4 GiB short of 2^63.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

}  // namespace

// Call it straight after the failure, before another system call replaces the last error.
void setErrnoFromSystem() {
    switch (::GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            errno = ENOENT;
            break;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            errno = EEXIST;
            break;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            errno = ENOSPC;
            break;
        case ERROR_LOCK_VIOLATION:
        case ERROR_SHARING_VIOLATION:
        case ERROR_IO_PENDING:
            errno = EWOULDBLOCK;
            break;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            errno = EACCES;
            break;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
            errno = ENOTSUP;
            break;
        default:
            errno = EIO;
    }
}

int openSystemFile(const std::filesystem::path& file, DWORD access, DWORD creation,
                   SECURITY_ATTRIBUTES* security) {
    HANDLE handle =
        ::CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      security, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrnoFromSystem();
        return -1;
    }
    const int flags = _O_BINARY | ((access & GENERIC_WRITE) != 0 ? 0 : _O_RDONLY);
    // On success the descriptor owns the handle, and closing it closes both; on failure the handle
    // is still ours to close.
    const int descriptor = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags);
    if (descriptor < 0) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return descriptor;
}

bool lockSystemFile(int descriptor, bool exclusive) {
    auto* handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    if (::LockFileEx(handle, flags, 0, 1, 0, &at) == 0) {
        setErrnoFromSystem();
        return false;
    }
    return true;
}

std::int64_t readSystemFileAt(int descriptor, char* buffer, std::size_t size,
                              std::uint64_t offset) {
    auto* handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFU);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    // ReadFile counts in 32 bits: uncapped, a size of 4 GiB would become 0 and look like the end
    // of the file. Larger requests therefore come back short, at most 1 GiB.
    const auto wanted = static_cast<DWORD>(size > 0x40000000U ? 0x40000000U : size);
    if (::ReadFile(handle, buffer, wanted, &got, &at) == 0) {
        // With an explicit offset, reading at or past the end is reported as an error; callers get
        // 0 bytes instead.
        if (::GetLastError() == ERROR_HANDLE_EOF) {
            return 0;
        }
        setErrnoFromSystem();
        return -1;
    }
    return static_cast<std::int64_t>(got);
}

}  // namespace quobix

#endif
