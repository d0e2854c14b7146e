#pragma once
// Whole-file writes that never leave half a file behind.

#include <filesystem>
#include <string>
#include <string_view>

namespace quobix {

// Writes `bytes` to a new file beside `target` and renames it over `target`, creating the
// folder when missing. An interrupted or failed write leaves the old file as it was.
// Returns false, with a plain-words reason in `error` when given, when the file could not
// be written.
bool replaceFileContents(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr);

// Every byte of a file; false when it cannot be read (missing, a folder, no permission).
bool readFileContents(const std::filesystem::path& file, std::string& bytes);

}  // namespace quobix
