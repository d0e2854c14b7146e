#pragma once
// Files and folders for the user alone: mode 0600 and 0700 on POSIX systems; on Windows an
// access list that grants the user, and no one else, full control, inheriting nothing.

#include <filesystem>
#include <system_error>

namespace quobix {

// Makes `folder` (its parent must exist) readable and writable by the user alone, in one
// step, so that nothing put into it is ever open to others. Sets `error` when it could not
// be made; a folder already there is left as it is.
void createOwnerOnlyFolder(const std::filesystem::path& folder, std::error_code& error);

// Narrows the file at `file`, open as `descriptor`, to the user alone; best effort.
void narrowToOwner(const std::filesystem::path& file, int descriptor);

}  // namespace quobix
