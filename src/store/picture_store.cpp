#include "store/picture_store.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/file_lock.h"
#include "base/path_text.h"
#include "text/md5.h"
#include "text/strings.h"

namespace fs = std::filesystem;

namespace quobix {
namespace {

constexpr std::string_view kEntryMark = "quobix picture 1";
constexpr std::string_view kEntryExtension = ".pic";
// The lock that keeps two programs from sweeping the folder at once.
constexpr std::string_view kSweepLockName = "sweep";
constexpr std::string_view kTemporaryMark = ".part-";

std::uint32_t crcOf(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt at a time.
    constexpr std::size_t kPiece = 1U << 30U;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::size_t length = std::min(kPiece, bytes.size() - at);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + at),
                    static_cast<uInt>(length));
    }
    return static_cast<std::uint32_t>(crc);
}

// A value that may stand on a line of its own in an entry's header.
bool fitsOneLine(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}

// The value of the first header line named `name` (case ignored), trimmed; "" when absent.
std::string headerValue(std::string_view headerLines, std::string_view name) {
    std::size_t at = 0;
    while (at < headerLines.size()) {
        std::size_t end = headerLines.find('\n', at);
        if (end == std::string_view::npos) {
            end = headerLines.size();
        }
        std::string_view line = headerLines.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos &&
            toLowerAscii(line.substr(0, colon)) == toLowerAscii(name)) {
            return trim(line.substr(colon + 1));
        }
        at = end + 1;
    }
    return {};
}

// Reads one header line of an entry from `at`; false at the end of the text.
bool nextLine(std::string_view text, std::size_t& at, std::string_view& line) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) {
        return false;
    }
    line = text.substr(at, end - at);
    at = end + 1;
    return true;
}

struct Entry {
    std::string address;
    PictureValidators validators;
    std::string_view bytes;
};

// The entry in a file's bytes, when it is a whole one.
std::optional<Entry> parseEntry(std::string_view file) {
    std::size_t at = 0;
    std::string_view mark;
    std::string_view address;
    std::string_view etag;
    std::string_view lastModified;
    std::string_view check;
    if (!nextLine(file, at, mark) || mark != kEntryMark || !nextLine(file, at, address) ||
        !nextLine(file, at, etag) || !nextLine(file, at, lastModified) ||
        !nextLine(file, at, check)) {
        return std::nullopt;
    }
    const std::size_t space = check.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    std::uintmax_t size = 0;
    std::uint32_t crc = 0;
    const std::string_view sizeText = check.substr(0, space);
    const std::string_view crcText = check.substr(space + 1);
    if (std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size).ec !=
            std::errc{} ||
        std::from_chars(crcText.data(), crcText.data() + crcText.size(), crc, 16).ec !=
            std::errc{}) {
        return std::nullopt;
    }
    const std::string_view bytes = file.substr(at);
    if (bytes.size() != size || crcOf(bytes) != crc) {
        return std::nullopt;
    }
    return Entry{std::string(address), {std::string(etag), std::string(lastModified)}, bytes};
}

std::string entryText(std::string_view address, std::string_view bytes,
                      const PictureValidators& validators) {
    char crc[9];
    const auto written = std::to_chars(crc, crc + 8, crcOf(bytes), 16);
    std::string text;
    text.reserve(bytes.size() + address.size() + 128);
    text += kEntryMark;
    text += '\n';
    text += address;
    text += '\n';
    text += validators.etag;
    text += '\n';
    text += validators.lastModified;
    text += '\n';
    text += std::to_string(bytes.size());
    text += ' ';
    text.append(crc, written.ptr);
    text += '\n';
    text += bytes;
    return text;
}

bool isEntry(const fs::path& path) {
    return path.extension() == kEntryExtension;
}

bool isTemporary(const fs::path& path) {
    return utf8Of(path.filename()).find(kTemporaryMark) != std::string::npos;
}

// What the entries in `folder` take, and each with its last use.
struct FolderEntry {
    fs::path path;
    std::uintmax_t size = 0;
    fs::file_time_type used;
};

std::vector<FolderEntry> listEntries(const fs::path& folder, std::vector<fs::path>* stale) {
    std::vector<FolderEntry> entries;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        const fs::path& path = it->path();
        if (stale != nullptr && isTemporary(path)) {
            const auto written = it->last_write_time(entryError);
            if (!entryError && now - written >= kStaleTemporaryAge) {
                stale->push_back(path);
            }
            continue;
        }
        if (!isEntry(path) || !it->is_regular_file(entryError)) {
            continue;
        }
        const std::uintmax_t size = it->file_size(entryError);
        const fs::file_time_type used = it->last_write_time(entryError);
        if (!entryError) {
            entries.push_back({path, size, used});
        }
    }
    return entries;
}

std::uintmax_t totalOf(const std::vector<FolderEntry>& entries) {
    std::uintmax_t total = 0;
    for (const FolderEntry& entry : entries) {
        total += entry.size;
    }
    return total;
}

}  // namespace

PictureValidators keepableValidatorsOf(std::string_view headerLines) {
    if (findIgnoreCase(headerValue(headerLines, "Cache-Control"), "no-store") !=
        std::string::npos) {
        return {};
    }
    PictureValidators validators{headerValue(headerLines, "ETag"),
                                 headerValue(headerLines, "Last-Modified")};
    if (!fitsOneLine(validators.etag) || !fitsOneLine(validators.lastModified)) {
        return {};
    }
    return validators;
}

std::vector<std::string> conditionalHeaderLines(const PictureValidators& validators) {
    std::vector<std::string> lines;
    if (!validators.etag.empty()) {
        lines.push_back("If-None-Match: " + validators.etag);
    }
    if (!validators.lastModified.empty()) {
        lines.push_back("If-Modified-Since: " + validators.lastModified);
    }
    return lines;
}

PictureStore::PictureStore(fs::path folder, std::uintmax_t capacityBytes)
    : m_folder(std::move(folder)), m_capacity(capacityBytes) {
    m_held = totalOf(listEntries(m_folder, nullptr));
}

fs::path PictureStore::entryPath(std::string_view address) const {
    return m_folder / (md5Hex(address) + std::string(kEntryExtension));
}

std::optional<KeptPicture> PictureStore::find(std::string_view address) const {
    const fs::path path = entryPath(address);
    Result<std::string> file = readFileContents(path);
    if (!file) {
        return std::nullopt;
    }
    const std::optional<Entry> entry = parseEntry(*file);
    // Two addresses of one digest: the entry is the other one's.
    if (!entry || entry->address != address) {
        return std::nullopt;
    }
    // Used now: the sweep drops the entries used longest ago.
    std::error_code error;
    fs::last_write_time(path, fs::file_time_type::clock::now(), error);
    return KeptPicture{std::string(entry->bytes), entry->validators};
}

void PictureStore::keep(std::string_view address, std::string_view bytes,
                        const PictureValidators& validators) {
    if (validators.empty() || address.empty() || !fitsOneLine(address) ||
        bytes.size() > m_capacity) {
        return;
    }
    const std::string text = entryText(address, bytes, validators);
    // A store is a copy of what the host has: it need not survive a power cut, and an entry
    // that did not is found out by its CRC. Its folder is swept of leftover temporaries.
    if (!writeFreshFile(entryPath(address), text, Durability::Deferred)) {
        return;
    }
    if (m_held.fetch_add(text.size()) + text.size() > m_capacity) {
        sweep();
    }
}

void PictureStore::sweep() {
    const std::unique_lock inProcess(m_sweeping, std::try_to_lock);
    if (!inProcess.owns_lock()) {
        return;
    }
    const Result<FileLock> lock =
        FileLock::acquire(m_folder / std::string(kSweepLockName), std::chrono::milliseconds(0));
    if (!lock) {
        return;  // another program sweeps
    }
    std::vector<fs::path> stale;
    std::vector<FolderEntry> entries = listEntries(m_folder, &stale);
    std::error_code error;
    for (const fs::path& path : stale) {
        fs::remove(path, error);
    }
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.used < b.used; });
    std::uintmax_t held = totalOf(entries);
    const std::uintmax_t target = m_capacity / 10 * 9;
    for (const FolderEntry& entry : entries) {
        if (held <= target) {
            break;
        }
        if (fs::remove(entry.path, error)) {
            held -= entry.size;
        }
    }
    m_held = held;
}

PictureAnswer fetchThroughStore(PictureStore* store, std::string_view address,
                                const PictureGet& get) {
    if (store == nullptr) {
        return get({});
    }
    std::optional<KeptPicture> kept = store->find(address);
    PictureAnswer answer =
        get(kept ? conditionalHeaderLines(kept->validators) : std::vector<std::string>{});
    if (kept && !answer.failure && answer.status == 304) {
        answer.status = 200;
        answer.body = std::move(kept->bytes);
        answer.fromStore = true;
        return answer;
    }
    if (!answer.failure && answer.status == 200 && !answer.body.empty()) {
        store->keep(address, answer.body, keepableValidatorsOf(answer.headerLines));
    }
    return answer;
}

}  // namespace quobix
