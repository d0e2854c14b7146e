#pragma once
// For base/ only, on Windows: files opened through the system's own calls (for the sharing,
// security and locks that the C runtime cannot ask for) and handed on as C runtime
// descriptors, so that the rest of base/ reads, writes and closes them as on POSIX systems.
// Failures set errno as the POSIX calls would.

#ifdef _WIN32

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace quobix {

// errno for the last failed system call.
void setErrnoFromSystem();

// `file` opened for `access` (GENERIC_READ, GENERIC_WRITE), `creation` as CreateFileW takes
// it; others may read, write, rename and remove it meanwhile, as on POSIX systems. -1 on
// failure.
int openSystemFile(const std::filesystem::path& file, DWORD access, DWORD creation,
                   SECURITY_ATTRIBUTES* security = nullptr);

// An advisory lock on the whole file, taken at once or not at all: a byte far past any end
// of file is locked, so readers of the file itself are never held up by it. errno is
// EWOULDBLOCK when another handle holds it.
bool lockSystemFile(int descriptor, bool exclusive);

// Up to `size` bytes from `offset` on, without moving the file position; -1 on failure.
std::int64_t readSystemFileAt(int descriptor, char* buffer, std::size_t size, std::uint64_t offset);

class OwnerOnlySecurity {
public:
    OwnerOnlySecurity();
    ~OwnerOnlySecurity();
    OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
    OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

    // nullptr when the user's identity could not be read.
    SECURITY_ATTRIBUTES* attributes() { return m_descriptor ? &m_attributes : nullptr; }
    // The access list alone, for a file that exists already; nullptr as above.
    ACL* accessList() const { return m_accessList; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    ACL* m_accessList = nullptr;
    SECURITY_ATTRIBUTES m_attributes{};
};

}  // namespace quobix

#endif
