#pragma once
// A second name for a file: both names lead to the same bytes on disk, and the file lasts
// while either name does. One file system only: across two, the call fails.

#include <filesystem>
#include <system_error>

namespace quobix {

// Gives the file at `from` the name `to`; an existing `to` is left alone (the call fails as
// std::errc::file_exists). Empty when it worked; else why not (std::errc::cross_device_link
// between two file systems, and what a file system without links answers).
std::error_code hardLink(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace quobix
