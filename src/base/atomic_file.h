#pragma once
// Whole-file writes that never leave half a file behind.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quobix {

// Who may read and write a file the program writes.
enum class FileMode {
    // Read and write for everyone the user's umask allows (0666 less the umask), as any file
    // the user makes.
    Shared,
    // Read and write for the owner alone (0600), whatever the umask: for files that hold a
    // secret. The file is created that way, so it is never readable by others, not even for
    // a moment. Has no effect on Windows.
    OwnerOnly,
};

// A temporary file of ours this old is left from a write that never finished (the program
// was killed or crashed): no write takes that long.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Writes `bytes` to a new file beside `target` ("<target>.part-<digits>") and renames it over
// `target`, creating the folder when missing. An interrupted or failed write leaves the old
// file as it was; the temporaries of `target` that earlier interrupted writes left, older
// than kStaleTemporaryAge, are removed first.
// A file that could not be written fails as Unwritable, or as NoSpace when the disk or the
// user's quota is full, its message saying why in plain words.
Status replaceFileContents(const std::filesystem::path& target, std::string_view bytes,
                           FileMode mode = FileMode::Shared);

// Every byte of a file. Fails as Missing when there is nothing at `file`, as Unreadable when
// it cannot be read (a folder, a device, no permission).
Result<std::string> readFileContents(const std::filesystem::path& file);

}  // namespace quobix
