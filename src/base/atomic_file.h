#pragma once
// Whole-file writes that never leave half a file behind.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quobix {

// Who may read and write a file the program writes.
enum class FileMode {
    // Read and write for everyone the user's umask allows (0666 less the umask), as any file
    // the user makes.
    Shared,
    // Read and write for the owner alone (0600), whatever the umask: for files that hold a
    // secret. The file is created that way, so it is never readable by others, not even for
    // a moment. On Windows: an access list for the user alone. A link at the target is replaced by
    // the file, not
    // written through: a secret goes nowhere a link points.
    OwnerOnly,
};

// When a whole-file write reaches the disk.
enum class Durability {
    // Before the write returns: the data is synced before the rename makes it the file.
    Synced,
    // When the caller syncs the file (syncWrittenFiles), with others written beside it: one
    // sync for a batch in place of one per file. Until then the file is whole for every
    // reader, a killed program included, but a power cut may empty it.
    Deferred,
};

// A temporary file of ours this old is left from a write that never finished (the program
// was killed or crashed): no write takes that long.
inline constexpr std::chrono::minutes kStaleTemporaryAge{10};

// Writes `bytes` to a new file beside `target` ("<target>.part-<pid>-<digits>", the pid
// being the writing process's) and renames it over `target`, creating the folder when
// missing. An interrupted or failed write leaves the old file as it was. The temporaries of
// `target` that earlier interrupted writes left are removed first: those whose process is
// gone, and any older than kStaleTemporaryAge.
// A symbolic link at `target` (Shared files) is written through: the file it leads to is
// replaced in its own folder and the link stays. Anything else that is not a regular file
// at `target` (a folder, a pipe, a device) is left alone.
// A file that could not be written fails as Unwritable, or as NoSpace when the disk or the
// user's quota is full, its message saying why in plain words.
Status replaceFileContents(const std::filesystem::path& target, std::string_view bytes,
                           FileMode mode = FileMode::Shared);

// A file's bytes piece by piece, each made when the writer asks for it; std::nullopt after
// the last. A piece stays valid until the next is asked for. A failure ends the writing,
// which leaves the file as it was and fails as the pieces did.
using FilePieces = std::function<Result<std::optional<std::string_view>>()>;

// replaceFileContents (Shared) of the pieces' bytes, which are never in memory at once.
Status replaceFileContentsInPieces(const std::filesystem::path& target, const FilePieces& pieces);

// replaceFileContents for a file under a name that no earlier write can have used (a picture
// named by a digest over a time stamp), Shared: no temporaries of it can be left over, so
// its folder is not searched for them. A folder that fills with thousands of such files
// would otherwise be read through once for every file written into it.
//
// `sameBytes`, when given, is a file that holds `bytes` already (the picture store's copy):
// the target becomes another name of that file (a hard link), so the bytes are not written
// a second time. The file is never changed in place by either name: each is replaced whole
// by a rename, which leaves the other name with the bytes it had. Where no link can be made
// (another file system, one without links), or that file no longer holds as many bytes,
// `bytes` are written.
Status writeFreshFile(const std::filesystem::path& target, std::string_view bytes,
                      Durability durability = Durability::Synced,
                      const std::filesystem::path& sameBytes = {});

// replaceFileContents (Shared) that leaves the sync to syncWrittenFiles; `sameBytes` as for
// writeFreshFile.
Status replaceFileContentsDeferred(const std::filesystem::path& target, std::string_view bytes,
                                   const std::filesystem::path& sameBytes = {});

// Makes files written with Durability::Deferred durable, with the folders that name them, in
// one go: synced together, their data and names reach the disk in one commit of the file
// system's journal in place of one commit each. A file that is gone by now is passed over.
// Fails as NoSpace or Unwritable when the data could not be put on disk.
Status syncWrittenFiles(const std::vector<std::filesystem::path>& files);

// Whether `name` is the name of a temporary file that replaceFileContents writes a file
// named `targetName` through ("<targetName>.part-…").
bool isTemporaryName(const std::string& name, const std::string& targetName);

// The file a path leads to when its last part is a symbolic link (or a chain of them), each
// link's target taken from the link's own folder; the path itself when it is no link,
// whether or not anything is there. Fails as Unreadable on a loop of links.
Result<std::filesystem::path> linkTarget(const std::filesystem::path& file);

// Every byte of a file. Fails as Missing when there is nothing at `file`, as Unreadable when
// it cannot be read (a folder, a pipe, a device, no permission), never waiting on what is
// there.
Result<std::string> readFileContents(const std::filesystem::path& file);

}  // namespace quobix
