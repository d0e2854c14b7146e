/*
 * Asks the system about a folder's disk and the user's access to it; a failed disk query is told
 * by `known` staying false.
 */
#include "base/folder_state.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace quobix {

#ifdef _WIN32

FolderDisk folderDisk(const std::filesystem::path& folder) {
    FolderDisk disk;
    ULARGE_INTEGER available{};
    if (::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr) == 0) {
        return disk;
    }
    disk.known = true;
    disk.full = available.QuadPart == 0;
    wchar_t volume[MAX_PATH + 1] = {};
    DWORD flags = 0;
    // If either call fails, readOnly stays false although known is already true.
    if (::GetVolumePathNameW(folder.c_str(), volume, MAX_PATH) != 0 &&
        ::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) != 0) {
        disk.readOnly = (flags & FILE_READ_ONLY_VOLUME) != 0;
    }
    return disk;
}

bool folderWritable(const std::filesystem::path& folder) {
    return ::_waccess(folder.c_str(), 2) == 0;
}

#else

FolderDisk folderDisk(const std::filesystem::path& folder) {
    FolderDisk disk;
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) == 0) {
        disk.known = true;
        disk.readOnly = (info.f_flag & ST_RDONLY) != 0;
        // f_bavail leaves out blocks reserved for root, so a disk can count as full here while
        // root could still write.
        disk.full = info.f_bavail == 0 || info.f_favail == 0;
    }
    return disk;
}

bool folderWritable(const std::filesystem::path& folder) {
    // access judges by the real user id, not the effective one.
    return ::access(folder.c_str(), W_OK) == 0;
}

#endif

}  // namespace quobix
