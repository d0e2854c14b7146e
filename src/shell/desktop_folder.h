#pragma once
// The user's desktop folder, where default packages go.

#include <filesystem>

namespace quobix {

// $XDG_DESKTOP_DIR, else what `xdg-user-dir DESKTOP` says, else ~/Desktop (on Windows
// %USERPROFILE%\Desktop).
std::filesystem::path desktopFolder();

}  // namespace quobix
