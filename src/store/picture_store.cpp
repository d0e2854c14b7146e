#include "store/picture_store.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <map>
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

constexpr std::string_view kEntryMark = "quobix picture 2";
// An entry is two files: its record (the address, the validators, the size and CRC of the
// bytes), named by the address, and the bytes alone, named by the address and their CRC.
constexpr std::string_view kRecordExtension = ".entry";
constexpr std::string_view kBytesExtension = ".pic";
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

struct Record {
    std::string address;
    PictureValidators validators;
    std::uintmax_t size = 0;
    std::uint32_t crc = 0;
};

// The record in a record file's text, when it is a whole one.
std::optional<Record> parseRecord(std::string_view file) {
    std::size_t at = 0;
    std::string_view mark;
    std::string_view address;
    std::string_view etag;
    std::string_view lastModified;
    std::string_view check;
    if (!nextLine(file, at, mark) || mark != kEntryMark || !nextLine(file, at, address) ||
        !nextLine(file, at, etag) || !nextLine(file, at, lastModified) ||
        !nextLine(file, at, check) || at != file.size()) {
        return std::nullopt;
    }
    const std::size_t space = check.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    Record record{std::string(address), {std::string(etag), std::string(lastModified)}};
    const std::string_view sizeText = check.substr(0, space);
    const std::string_view crcText = check.substr(space + 1);
    if (std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), record.size).ec !=
            std::errc{} ||
        std::from_chars(crcText.data(), crcText.data() + crcText.size(), record.crc, 16).ec !=
            std::errc{}) {
        return std::nullopt;
    }
    return record;
}

std::string crcText(std::uint32_t crc) {
    char text[9];
    const auto written = std::to_chars(text, text + 8, crc, 16);
    return {text, written.ptr};
}

std::string recordText(std::string_view address, std::uintmax_t size, std::uint32_t crc,
                       const PictureValidators& validators) {
    std::string text(kEntryMark);
    text += '\n';
    text += address;
    text += '\n';
    text += validators.etag;
    text += '\n';
    text += validators.lastModified;
    text += '\n';
    text += std::to_string(size);
    text += ' ';
    text += crcText(crc);
    text += '\n';
    return text;
}

bool isTemporary(const fs::path& path) {
    return utf8Of(path.filename()).find(kTemporaryMark) != std::string::npos;
}

// The address digest that begins the name of each file of an entry.
std::string entryKey(const fs::path& path) {
    const std::string name = utf8Of(path.stem());
    return name.substr(0, name.find('-'));
}

struct FolderFile {
    fs::path path;
    std::uintmax_t size = 0;
    fs::file_time_type written;
};

// The files of the store's entries in `folder`, and the temporaries that killed writes left
// long enough ago (when `stale` is given).
std::vector<FolderFile> listFiles(const fs::path& folder, std::vector<fs::path>* stale) {
    std::vector<FolderFile> files;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        const fs::path& path = it->path();
        if (isTemporary(path)) {
            const auto written = it->last_write_time(entryError);
            if (stale != nullptr && !entryError && now - written >= kStaleTemporaryAge) {
                stale->push_back(path);
            }
            continue;
        }
        const fs::path extension = path.extension();
        if ((extension != kRecordExtension && extension != kBytesExtension) ||
            !it->is_regular_file(entryError)) {
            continue;
        }
        const std::uintmax_t size = it->file_size(entryError);
        const fs::file_time_type written = it->last_write_time(entryError);
        if (!entryError) {
            files.push_back({path, size, written});
        }
    }
    return files;
}

std::uintmax_t totalOf(const std::vector<FolderFile>& files) {
    std::uintmax_t total = 0;
    for (const FolderFile& file : files) {
        total += file.size;
    }
    return total;
}

// One address's files: its record (whose last change is its last use) and its bytes, those
// of the version the record names and of any it replaced.
struct EntryFiles {
    std::optional<FolderFile> record;
    std::vector<FolderFile> bytes;

    fs::file_time_type used() const {
        if (record) {
            return record->written;
        }
        fs::file_time_type newest = fs::file_time_type::min();
        for (const FolderFile& file : bytes) {
            newest = std::max(newest, file.written);
        }
        return newest;
    }
};

// Removes the bytes no record names that were written long enough ago not to be a keep in
// progress: versions replaced since (still there for a reader that read the old record, and
// as the file of a package's picture), and those of a write killed before its record.
void dropReplacedBytes(EntryFiles& entry, fs::file_time_type now, std::uintmax_t& held) {
    if (entry.record && entry.bytes.size() <= 1) {
        return;
    }
    std::string current;
    if (entry.record) {
        if (const Result<std::string> text = readFileContents(entry.record->path)) {
            if (const std::optional<Record> record = parseRecord(*text)) {
                current = entryKey(entry.record->path) + "-" + crcText(record->crc);
            }
        }
    }
    std::error_code error;
    std::erase_if(entry.bytes, [&](const FolderFile& file) {
        if (file.path.stem() == current || now - file.written < kStaleTemporaryAge ||
            !fs::remove(file.path, error)) {
            return false;
        }
        held -= file.size;
        return true;
    });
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
    m_held = totalOf(listFiles(m_folder, nullptr));
}

fs::path PictureStore::recordPath(std::string_view address) const {
    return m_folder / (md5Hex(address) + std::string(kRecordExtension));
}

fs::path PictureStore::bytesPath(std::string_view address, std::uint32_t crc) const {
    return m_folder / (md5Hex(address) + "-" + crcText(crc) + std::string(kBytesExtension));
}

std::optional<KeptPicture> PictureStore::find(std::string_view address) const {
    const fs::path record = recordPath(address);
    Result<std::string> text = readFileContents(record);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<Record> parsed = parseRecord(*text);
    // Two addresses of one digest: the entry is the other one's.
    if (!parsed || parsed->address != address) {
        return std::nullopt;
    }
    fs::path file = bytesPath(address, parsed->crc);
    Result<std::string> bytes = readFileContents(file);
    if (!bytes) {
        return std::nullopt;
    }
    std::error_code error;
    if (bytes->size() != parsed->size || crcOf(*bytes) != parsed->crc) {
        // Damaged (cut short by a power cut, or a package's picture that is this file as
        // well edited in place): gone, so that the next keep writes the bytes again. The
        // files are only ever replaced whole, so a reader never sees one half written.
        fs::remove(file, error);
        return std::nullopt;
    }
    // Used now: the sweep drops the entries used longest ago. The record, never the bytes,
    // whose file may be a package's picture as well.
    fs::last_write_time(record, fs::file_time_type::clock::now(), error);
    return KeptPicture{std::move(bytes).value(), parsed->validators, std::move(file)};
}

fs::path PictureStore::keep(std::string_view address, std::string_view bytes,
                            const PictureValidators& validators) {
    if (validators.empty() || address.empty() || !fitsOneLine(address) ||
        bytes.size() > m_capacity) {
        return {};
    }
    const std::uint32_t crc = crcOf(bytes);
    fs::path file = bytesPath(address, crc);
    // A store is a copy of what the host has: it need not survive a power cut, and an entry
    // that did not is found out by its CRC (its folder is swept of leftover temporaries).
    // The bytes go first, under a name of their own: a record names bytes that are whole,
    // and a version kept by another program at the same time is never half of either. Bytes
    // there already are these bytes (a damaged file is removed when found).
    std::uintmax_t added = 0;
    std::error_code error;
    if (fs::file_size(file, error) != bytes.size() || error) {
        if (!writeFreshFile(file, bytes, Durability::Deferred)) {
            return {};
        }
        added += bytes.size();
    }
    const std::string record = recordText(address, bytes.size(), crc, validators);
    if (!writeFreshFile(recordPath(address), record, Durability::Deferred)) {
        return {};
    }
    added += record.size();
    if (m_held.fetch_add(added) + added > m_capacity) {
        sweep();
    }
    return file;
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
    const std::vector<FolderFile> files = listFiles(m_folder, &stale);
    std::error_code error;
    for (const fs::path& path : stale) {
        fs::remove(path, error);
    }
    std::map<std::string, EntryFiles> entries;
    for (const FolderFile& file : files) {
        EntryFiles& entry = entries[entryKey(file.path)];
        if (file.path.extension() == kRecordExtension) {
            entry.record = file;
        } else {
            entry.bytes.push_back(file);
        }
    }
    std::uintmax_t held = totalOf(files);
    const auto now = fs::file_time_type::clock::now();
    for (auto& [key, entry] : entries) {
        dropReplacedBytes(entry, now, held);
    }
    std::vector<const EntryFiles*> byUse;
    byUse.reserve(entries.size());
    for (const auto& [key, entry] : entries) {
        byUse.push_back(&entry);
    }
    std::sort(byUse.begin(), byUse.end(),
              [](const EntryFiles* a, const EntryFiles* b) { return a->used() < b->used(); });
    const std::uintmax_t target = m_capacity / 10 * 9;
    for (const EntryFiles* entry : byUse) {
        if (held <= target) {
            break;
        }
        // The record first: an entry is never found without its bytes.
        if (entry->record && fs::remove(entry->record->path, error)) {
            held -= entry->record->size;
        }
        for (const FolderFile& file : entry->bytes) {
            if (fs::remove(file.path, error)) {
                held -= file.size;
            }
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
        answer.keptFile = std::move(kept->file);
        return answer;
    }
    if (!answer.failure && answer.status == 200 && !answer.body.empty()) {
        answer.keptFile =
            store->keep(address, answer.body, keepableValidatorsOf(answer.headerLines));
    }
    return answer;
}

}  // namespace quobix
