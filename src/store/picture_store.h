#pragma once
// The picture store: every picture fetched with validators (ETag, Last-Modified) is kept by
// its address in a folder of the options folder, so that a later fetch of the same address
// asks the picture host whether it changed and, when it did not (304), takes the kept bytes
// without downloading them again. A seller who harvests the same shop again next week then
// downloads only what is new.
//
// Two files per address: its record, named by the MD5 of the address (the address, the
// validators, the size and CRC-32 of the bytes), and the bytes alone, named by the MD5 and
// the CRC. The bytes are a file of their own so that a package's picture can be another name
// of the same file (a hard link) in place of a second copy. Every file is written whole
// under a temporary name and renamed into place, never changed where it is, so a reader, in
// this program or in another one that uses the same folder at the same time, finds the old
// entry or the new one, never half of one, and a link to an older version keeps its bytes;
// an entry whose bytes do not match the record's size and CRC (a power cut before the disk
// had them, a package picture edited in place) is no entry. The store is bounded: once it
// holds more than its capacity, the entries used longest ago (the record's last change) go
// until it holds nine tenths of it, the bytes of versions replaced since among the first.
// One program sweeps at a time (a lock file in the folder); a sweep is never waited for.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace quobix {

// The store's folder in the options folder.
inline constexpr std::string_view kPictureStoreFolderName = "picture_store";

// What a picture host said about the version it sent.
struct PictureValidators {
    std::string etag;          // the ETag value as sent, quotes included
    std::string lastModified;  // the Last-Modified value as sent

    bool empty() const { return etag.empty() && lastModified.empty(); }
};

// The validators in a response's header lines ("Name: value\r\n" each); none when the answer
// forbids keeping it (Cache-Control: no-store).
PictureValidators keepableValidatorsOf(std::string_view headerLines);

// The header lines that ask for a picture only if it changed since `validators`.
std::vector<std::string> conditionalHeaderLines(const PictureValidators& validators);

struct KeptPicture {
    std::string bytes;
    PictureValidators validators;
    std::filesystem::path file;  // the store's file that holds exactly `bytes`
};

class PictureStore {
public:
    // The store in `folder` (made by the first entry kept), holding at most about
    // `capacityBytes`.
    PictureStore(std::filesystem::path folder, std::uintmax_t capacityBytes);

    // The entry kept for `address`, when there is a whole one; it counts as used now.
    std::optional<KeptPicture> find(std::string_view address) const;
    // Keeps `bytes` for `address` with its validators, in place of any earlier entry, and
    // gives the store's file that holds them (empty when nothing was kept). Nothing is kept
    // without validators, for an address that cannot stand in the record, or for bytes
    // larger than the store. Failures to write are passed over: a store that cannot be
    // written is a store that keeps nothing.
    std::filesystem::path keep(std::string_view address, std::string_view bytes,
                               const PictureValidators& validators);

    const std::filesystem::path& folder() const { return m_folder; }

private:
    std::filesystem::path recordPath(std::string_view address) const;
    std::filesystem::path bytesPath(std::string_view address, std::uint32_t crc) const;
    // Drops the entries used longest ago until the store holds nine tenths of its capacity
    // (and the temporaries that killed writes left); skipped while another sweep runs.
    void sweep();

    std::filesystem::path m_folder;
    std::uintmax_t m_capacity;
    // What the store holds, as this program last counted it plus what it kept since.
    std::atomic<std::uintmax_t> m_held{0};
    std::mutex m_sweeping;
};

// One answer to a picture request, as the store needs it.
struct PictureAnswer {
    long status = 0;          // 0 without an answer
    std::string headerLines;  // "Name: value\r\n" each
    std::string body;
    std::optional<Failure> failure;  // why no answer came
    bool fromStore = false;          // the body is the kept one: the host answered 304
    // The store's file that holds exactly `body` (kept now, or the kept one); empty: none.
    std::filesystem::path keptFile{};
};

// Sends the picture request with `extraHeaderLines` added.
using PictureGet = std::function<PictureAnswer(const std::vector<std::string>& extraHeaderLines)>;

// The picture at `address` through `store` (null: `get` alone): with a kept entry the request
// carries its validators, and a 304 gives the kept bytes (status 200, fromStore); a 200 whose
// answer has validators is kept. Either way the answer names the store's file of its body.
// Any other answer is handed back as it came.
PictureAnswer fetchThroughStore(PictureStore* store, std::string_view address,
                                const PictureGet& get);

}  // namespace quobix
