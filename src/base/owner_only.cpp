/*
 * Restricts files and folders to the current user. On Windows, OwnerOnlySecurity builds an access
 * list from the process's user id, and both functions make one for the length of a call; on POSIX,
 * mode bits do the same work. createOwnerOnlyFolder sets the rights as part of making the folder,
 * while narrowToOwner changes a file that exists already.
 */
#include "base/owner_only.h"

#include "base/windows_files.h"

#ifdef _WIN32
#include <aclapi.h>
#include <sddl.h>

#include <string>
#else
#include <cerrno>

#include <sys/stat.h>
#endif

namespace quobix {

#ifdef _WIN32

OwnerOnlySecurity::OwnerOnlySecurity() {
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) == 0) {
        return;
    }
    // The first call has no buffer and only reports the size needed; the second fills it.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    LPWSTR sidText = nullptr;
    // The user id points into `buffer`, which must therefore outlive its conversion to text. For a
    // user S-1-5-21-1-2-3-1001 the text built below is D:P(A;OICI;FA;;;S-1-5-21-1-2-3-1001).
    if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) != 0 &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid,
                                 &sidText) != 0) {
        // Protected (P): nothing inherited; full access (FA) for the user, passed on to what
        // a folder holds (OICI).
        const std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sidText + L")";
        ::LocalFree(sidText);
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                   &m_descriptor, nullptr) != 0) {
            // The access list obtained here lies inside m_descriptor: it is valid only as long as
            // the descriptor, and the destructor frees the descriptor alone.
            BOOL present = FALSE;
            BOOL defaulted = FALSE;
            ::GetSecurityDescriptorDacl(m_descriptor, &present, &m_accessList, &defaulted);
            m_attributes.nLength = sizeof m_attributes;
            m_attributes.lpSecurityDescriptor = m_descriptor;
        }
    }
    ::CloseHandle(token);
}

OwnerOnlySecurity::~OwnerOnlySecurity() {
    if (m_descriptor != nullptr) {
        ::LocalFree(m_descriptor);
    }
}

void createOwnerOnlyFolder(const std::filesystem::path& folder, std::error_code& error) {
    OwnerOnlySecurity security;
    // `error` is written only on failure, so a caller must pass it in cleared.
    if (::CreateDirectoryW(folder.c_str(), security.attributes()) == 0 &&
        ::GetLastError() != ERROR_ALREADY_EXISTS) {
        error = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
    }
}

void narrowToOwner(const std::filesystem::path& file, int) {
    OwnerOnlySecurity security;
    // Without a list nothing may be set: Windows takes a null access list as full access for
    // everyone.
    if (security.accessList() == nullptr) {
        return;
    }
    // A copy, because the system call wants a name it could write to.
    std::wstring name = file.wstring();
    ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, security.accessList(), nullptr);
}

#else

void createOwnerOnlyFolder(const std::filesystem::path& folder, std::error_code& error) {
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST) {
        error = std::error_code(errno, std::generic_category());
    }
}

// Works on the open descriptor, so the file changed is the one opened, even if its name has since
// come to mean another.
void narrowToOwner(const std::filesystem::path&, int descriptor) {
    ::fchmod(descriptor, S_IRUSR | S_IWUSR);
}

#endif

}  // namespace quobix
