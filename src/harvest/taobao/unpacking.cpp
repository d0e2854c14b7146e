/*
 * Unpacks a gzip stream or one ZIP member from memory into a string, bounded by the caller's byte
 * cap. gunzip drives zlib directly, while zipMember gives minizip a set of callbacks over a
 * MemoryArchive, so that its seeks and reads land in the caller's buffer. Both loops unpack into a
 * fixed step buffer and test the cap before they append, so the result never grows past it. A
 * failure on either path gives std::nullopt and drops the partial output.
 */
#include "harvest/taobao/unpacking.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>

namespace quobix {
namespace {

constexpr std::size_t kStep = 8192;

// minizip reads the archive through these functions from a buffer in memory.
struct MemoryArchive {
    // A view, not a copy: the caller's bytes must outlive the archive.
    std::string_view bytes;
    // Stays between 0 and bytes.size(); readArchive and seekArchive both keep this and rely on it
    // for their subtractions.
    std::size_t position = 0;
};

// The opaque pointer is the MemoryArchive itself, and returning it makes it the stream that the
// other callbacks receive. The path is ignored.
voidpf openArchive(voidpf opaque, const void*, int) {
    return opaque;
}

// Gives what is left when more is asked: with 10 bytes left, a request for 16 copies 10 and the
// next one copies 0.
uLong readArchive(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* archive = static_cast<MemoryArchive*>(stream);
    const std::size_t left = archive->bytes.size() - archive->position;
    const std::size_t count = std::min<std::size_t>(left, size);
    std::copy_n(archive->bytes.data() + archive->position, count, static_cast<char*>(buffer));
    archive->position += count;
    return static_cast<uLong>(count);
}

uLong writeArchive(voidpf, voidpf, const void*, uLong) {
    return 0;  // read only
}

ZPOS64_T tellArchive(voidpf, voidpf stream) {
    return static_cast<MemoryArchive*>(stream)->position;
}

long seekArchive(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* archive = static_cast<MemoryArchive*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = archive->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = archive->bytes.size();
            break;
        default:
            return -1;
    }
    // The offset is compared with the room behind the base instead of being added first, since a
    // huge unsigned sum could wrap round and pass. In 100 bytes at position 40, a relative seek of
    // 60 reaches the end, and 61 is refused with the position unchanged.
    if (offset > archive->bytes.size() - base) {
        return -1;
    }
    archive->position = static_cast<std::size_t>(base + offset);
    return 0;
}

int closeArchive(voidpf, voidpf) {
    return 0;
}

int archiveError(voidpf, voidpf) {
    return 0;
}

// The Unix file type bits of a member made on Unix, where a symbolic link can be stored.
bool isSymbolicLink(const unz_file_info64& info) {
    constexpr uLong kMadeOnUnix = 3;
    constexpr uLong kTypeMask = 0170000;
    constexpr uLong kSymbolicLink = 0120000;
    // The high byte of the version names the system that made the member, and only for Unix do the
    // upper 16 attribute bits hold a file mode. Mode 0120777 masks to 0120000, a link; 0100644
    // masks to 0100000, a regular file.
    return (info.version >> 8) == kMadeOnUnix &&
           ((info.external_fa >> 16) & kTypeMask) == kSymbolicLink;
}

class OpenArchive {
public:
    explicit OpenArchive(MemoryArchive& archive) {
        zlib_filefunc64_def functions{};
        functions.zopen64_file = openArchive;
        functions.zread_file = readArchive;
        functions.zwrite_file = writeArchive;
        functions.ztell64_file = tellArchive;
        functions.zseek64_file = seekArchive;
        functions.zclose_file = closeArchive;
        functions.zerror_file = archiveError;
        // minizip keeps this pointer until unzClose, so the MemoryArchive must outlive this
        // object.
        functions.opaque = &archive;
        m_file = unzOpen2_64("memory", &functions);
    }
    ~OpenArchive() {
        if (m_file != nullptr) {
            unzClose(m_file);
        }
    }
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    unzFile get() const { return m_file; }

private:
    unzFile m_file = nullptr;
};

}  // namespace

std::optional<std::string> gunzip(std::string_view compressed, std::size_t maxBytes) {
    // avail_in is a uInt, so the cast below would cut off a longer length.
    if (compressed.size() > std::numeric_limits<uInt>::max()) {
        return std::nullopt;
    }
    z_stream stream{};
    // 16 + the largest window: gzip framing only.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    std::array<char, kStep> step{};
    int result = Z_OK;
    // inflate returns Z_OK while it makes progress. When the input runs out before the member
    // ends, the next call can do nothing and returns Z_BUF_ERROR, which ends the loop.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(step.data());
        stream.avail_out = static_cast<uInt>(step.size());
        result = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = step.size() - stream.avail_out;
        // Output of exactly maxBytes passes. With a cap of 10000, a full first step of 8192 leaves
        // room for 1808 more bytes. Any result but Z_STREAM_END would do to mark the refusal.
        if (out.size() + produced > maxBytes) {
            result = Z_MEM_ERROR;
            break;
        }
        out.append(step.data(), produced);
    }
    inflateEnd(&stream);
    // Anything but the member's end: damaged data, or input cut short (Z_BUF_ERROR).
    if (result != Z_STREAM_END) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> zipMember(std::string_view archive, std::string_view name,
                                     std::size_t maxBytes) {
    // Declared before the handle so that it is destroyed after it.
    MemoryArchive memory{archive};
    OpenArchive zip(memory);
    if (zip.get() == nullptr) {
        return std::nullopt;
    }
    // minizip needs a terminated string, which a string_view does not promise.
    const std::string wanted(name);
    constexpr int kCaseSensitive = 1;
    if (unzLocateFile(zip.get(), wanted.c_str(), kCaseSensitive) != UNZ_OK) {
        return std::nullopt;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        isSymbolicLink(info) || (info.flag & 1U) != 0 || info.uncompressed_size > maxBytes) {
        return std::nullopt;
    }
    if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
        return std::nullopt;
    }
    std::string out;
    std::array<char, kStep> step{};
    int read = 0;
    // The size the archive states is not trusted: the cap holds for what actually unpacks.
    while ((read = unzReadCurrentFile(zip.get(), step.data(), static_cast<unsigned>(step.size()))) >
           0) {
        if (out.size() + static_cast<std::size_t>(read) > maxBytes) {
            unzCloseCurrentFile(zip.get());
            return std::nullopt;
        }
        out.append(step.data(), static_cast<std::size_t>(read));
    }
    // Closing checks the checksum of a member read to its end.
    if (unzCloseCurrentFile(zip.get()) != UNZ_OK || read < 0) {
        return std::nullopt;
    }
    return out;
}

}  // namespace quobix
