#pragma once
// What the system says of a folder a file could not be written into.

#include <filesystem>

namespace quobix {

struct FolderDisk {
    bool known = false;     // false: the system told nothing of the folder's disk
    bool readOnly = false;  // the disk is mounted read-only
    bool full = false;      // no space, or (POSIX) no file entry, left for the user
};
FolderDisk folderDisk(const std::filesystem::path& folder);

// Whether the user may make files in `folder`.
bool folderWritable(const std::filesystem::path& folder);

}  // namespace quobix
