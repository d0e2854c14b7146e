#include "base/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "base/hard_link.h"
#include "base/path_text.h"
#include "base/process.h"
#include "base/regular_file.h"
#include "base/windows_files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <chrono>
#include <thread>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace quobix {
namespace {

// The system's words for the last failed call (thread-safe, unlike strerror).
std::string errnoText() {
    return std::error_code(errno, std::generic_category()).message();
}

// Lack of space is told apart: a caller stops writing altogether then, as no later file can
// be written either.
bool isNoSpace(int error) {
#ifdef EDQUOT
    if (error == EDQUOT) {
        return true;
    }
#endif
    return error == ENOSPC;
}

// Why a write failed, and whether for lack of space.
struct WriteFailure {
    std::string reason;
    FailureKind kind = FailureKind::Unwritable;

    // The reason for the last failed call: `what` and the system's words; read errno
    // before anything else can change it.
    void set(std::string what) {
        kind = isNoSpace(errno) ? FailureKind::NoSpace : FailureKind::Unwritable;
        reason = std::move(what) + "：" + errnoText();
    }
    // The pieces of the bytes could not all be had.
    void take(const Failure& failure) {
        kind = failure.kind;
        reason = failure.message;
    }
};

constexpr std::string_view kTemporaryMark = ".part-";

// A fresh name beside the target, so that the final rename stays on one file system. The
// writer's pid in it tells a later writer whether the write may still be going on.
fs::path temporarySibling(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    // Drawn once: opening the system's random source for every file cost a run of pictures
    // more than the names' uniqueness needs, which the counter gives within the process and
    // the pid across processes.
    static const unsigned seed = std::random_device{}();
    const unsigned salt = seed ^ (counter.fetch_add(1) * 2654435761U);
    fs::path temporary = target;
    temporary += std::string(kTemporaryMark) + std::to_string(currentProcessId()) + "-" +
                 std::to_string(salt);
    return temporary;
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct TemporaryName {
    std::optional<long> writer;  // the writing process, when the name tells
};

// `name` is "<target's name>.part-<pid>-<digits>" (or "<target's name>.part-<digits>", as
// earlier versions named them): a temporary file of ours for that target.
std::optional<TemporaryName> temporaryOf(const std::string& name, const std::string& targetName) {
    const std::string prefix = targetName + std::string(kTemporaryMark);
    if (name.size() <= prefix.size() || !name.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::string_view rest = std::string_view(name).substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) {
        return allDigits(rest) ? std::optional(TemporaryName{}) : std::nullopt;
    }
    const std::string_view pid = rest.substr(0, dash);
    if (!allDigits(pid) || !allDigits(rest.substr(dash + 1)) || pid.size() > 9) {
        return std::nullopt;
    }
    return TemporaryName{std::stol(std::string(pid))};
}

}  // namespace

bool isTemporaryName(const std::string& name, const std::string& targetName) {
    return temporaryOf(name, targetName).has_value();
}

namespace {

// Whether the process that wrote a temporary is gone, so that its write never ends.
bool writerGone(const TemporaryName& name) {
    return name.writer && processGone(*name.writer);
}

// The temporaries a killed or crashed write left beside the target. One whose writer still
// runs may be at work, so it goes only once it is old; what cannot be removed stays.
void removeStaleTemporaries(const fs::path& target) {
    std::error_code ec;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const std::string targetName = utf8Of(target.filename());
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::optional<TemporaryName> temporary =
            temporaryOf(utf8Of(entry.path().filename()), targetName);
        if (!temporary || !entry.is_regular_file(ec)) {
            ec.clear();
            continue;
        }
        const auto written = entry.last_write_time(ec);
        if (writerGone(*temporary) || (!ec && now - written >= kStaleTemporaryAge)) {
            fs::remove(entry.path(), ec);
        }
        ec.clear();
    }
}

// Writes all of `bytes` to `fd`, however the system splits the write.
bool writeAll(int fd, std::string_view bytes);

// Writes every piece to `fd` in turn; on a failure, says why in `failure`.
bool writePieces(int fd, const FilePieces& pieces, const fs::path& file, WriteFailure& failure) {
    while (true) {
        const Result<std::optional<std::string_view>> piece = pieces();
        if (!piece) {
            failure.take(piece.failure());
            return false;
        }
        if (!*piece) {
            return true;
        }
        if (!writeAll(fd, **piece)) {
            failure.set("无法写入 " + utf8Of(file));
            return false;
        }
    }
}

#ifdef _WIN32

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const unsigned chunk = left > 0x40000000U ? 0x40000000U : static_cast<unsigned>(left);
        const int written = ::_write(fd, data, chunk);
        if (written < 0) {
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeNewFile(const fs::path& file, const FilePieces& pieces, FileMode mode,
                  Durability durability, WriteFailure& failure) {
    // CREATE_NEW: never write through a file or link that is already there. An owner-only
    // file gets its access list as it is made.
    OwnerOnlySecurity ownerOnly;
    const int fd = openSystemFile(file, GENERIC_WRITE, CREATE_NEW,
                                  mode == FileMode::OwnerOnly ? ownerOnly.attributes() : nullptr);
    if (fd < 0) {
        failure.set("无法创建 " + utf8Of(file));
        return false;
    }
    if (!writePieces(fd, pieces, file, failure)) {
        ::_close(fd);
        fs::remove(file);
        return false;
    }
    // The data must be on disk before the rename makes it the file, unless the caller syncs
    // it later, before anything relies on it.
    if ((durability == Durability::Synced && ::_commit(fd) != 0) || ::_close(fd) != 0) {
        failure.set("无法写入 " + utf8Of(file));
        fs::remove(file);
        return false;
    }
    return true;
}

#else

bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

bool writeNewFile(const fs::path& file, const FilePieces& pieces, FileMode mode,
                  Durability durability, WriteFailure& failure) {
    const mode_t permissions = mode == FileMode::OwnerOnly ? 0600 : 0666;
    // O_EXCL: never write through a file or link that is already there.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, permissions);
    if (fd < 0) {
        failure.set("无法创建 " + utf8Of(file));
        return false;
    }
    // The umask may have taken the owner's own rights away as well; an owner-only file is
    // the owner's to read back, so it gets exactly 0600.
    if (mode == FileMode::OwnerOnly && ::fchmod(fd, permissions) != 0) {
        failure.set("无法设置权限：" + utf8Of(file));
        ::close(fd);
        ::unlink(file.c_str());
        return false;
    }
    if (!writePieces(fd, pieces, file, failure)) {
        ::close(fd);
        ::unlink(file.c_str());
        return false;
    }
    // The data must be on disk before the rename makes it the file, unless the caller syncs
    // it later, before anything relies on it.
    if ((durability == Durability::Synced && ::fsync(fd) != 0) || ::close(fd) != 0) {
        failure.set("无法写入 " + utf8Of(file));
        ::unlink(file.c_str());
        return false;
    }
    return true;
}

#endif

}  // namespace

Result<fs::path> linkTarget(const fs::path& file) {
    // As many links as the system follows in one path.
    constexpr int kMaxLinks = 40;
    fs::path at = file;
    for (int links = 0; links <= kMaxLinks; ++links) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) {
            return at;
        }
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) {
            return Failure{FailureKind::Unreadable,
                           "无法读取链接 " + utf8Of(at) + "：" + ec.message()};
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return Failure{FailureKind::Unreadable, utf8Of(file) + " 是循环链接"};
}

namespace {

enum class Leftovers { Remove, NoneCanBeThere };

// `name` made another name of the file at `source`, when that holds `size` bytes there: a
// file replaced since (another program's copy of another version) is not taken.
bool linkedWhole(const fs::path& source, const fs::path& name, std::uintmax_t size) {
    if (source.empty() || hardLink(source, name)) {
        return false;
    }
    std::error_code ec;
    if (fs::file_size(name, ec) == size && !ec) {
        return true;
    }
    fs::remove(name, ec);
    return false;
}

// The bytes as one piece.
FilePieces wholePiece(std::string_view bytes) {
    return [bytes, given = false]() mutable -> Result<std::optional<std::string_view>> {
        if (std::exchange(given, true)) {
            return std::optional<std::string_view>();
        }
        return std::optional<std::string_view>(bytes);
    };
}

// `sameBytes` stands for pieces of `size` bytes (linkedWhole).
Status writeWhole(const fs::path& given, const FilePieces& pieces, FileMode mode,
                  Leftovers leftovers, Durability durability = Durability::Synced,
                  const fs::path& sameBytes = {}, std::uintmax_t size = 0) {
    const auto fail = [](std::string reason, FailureKind kind = FailureKind::Unwritable) {
        return Failure{kind, std::move(reason)};
    };
    const auto kindOf = [](const std::error_code& ec) {
        const std::error_condition condition = ec.default_error_condition();
        return condition.category() == std::generic_category() && isNoSpace(condition.value())
                   ? FailureKind::NoSpace
                   : FailureKind::Unwritable;
    };

    if (given.empty()) {
        return fail("没有给出文件名");
    }
    fs::path target = given;
    if (mode == FileMode::Shared) {
        const Result<fs::path> resolved = linkTarget(given);
        if (!resolved) {
            return fail("无法写入 " + resolved.failure().message);
        }
        target = *resolved;
    }
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::is_directory(status)) {
        return fail("无法写入 " + utf8Of(given) + "：它是文件夹");
    }
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_symlink(status)) {
        return fail("无法写入 " + utf8Of(given) + "：它不是普通文件（是设备、管道或套接字）");
    }
    const fs::path folder = target.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) {
            return fail("无法创建文件夹 " + utf8Of(folder) + "：" + ec.message(), kindOf(ec));
        }
    }

    // A synced write puts its own bytes on disk; a link to a file not synced yet would not.
    const fs::path noSource;
    const fs::path& linkSource = durability == Durability::Deferred ? sameBytes : noSource;
    if (leftovers == Leftovers::Remove) {
        removeStaleTemporaries(target);
    } else if (linkedWhole(linkSource, target, size)) {
        // A fresh name: the link makes it whole at once, with no temporary to rename.
        return Done{};
    }
    const fs::path temporary = temporarySibling(target);
    WriteFailure failure;
    if (!linkedWhole(linkSource, temporary, size) &&
        !writeNewFile(temporary, pieces, mode, durability, failure)) {
        return fail(failure.reason, failure.kind);
    }
    fs::rename(temporary, target, ec);
#ifdef _WIN32
    // Windows refuses to replace a file while another handle has it open: another item's
    // writing or sync of the same picture, a virus scanner. The refusal passes within moments;
    // about a second of tries in all before it counts.
    for (int attempt = 1; ec == std::errc::permission_denied && attempt <= 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(attempt));
        fs::rename(temporary, target, ec);
    }
#endif
    if (ec) {
        const FailureKind kind = kindOf(ec);
        std::string reason = "无法替换 " + utf8Of(target) + "：" + ec.message();
        fs::remove(temporary, ec);
        return fail(std::move(reason), kind);
    }
    return Done{};
}

}  // namespace

Status replaceFileContents(const fs::path& given, std::string_view bytes, FileMode mode) {
    return writeWhole(given, wholePiece(bytes), mode, Leftovers::Remove);
}

Status replaceFileContentsInPieces(const fs::path& target, const FilePieces& pieces) {
    return writeWhole(target, pieces, FileMode::Shared, Leftovers::Remove);
}

Status writeFreshFile(const fs::path& target, std::string_view bytes, Durability durability,
                      const fs::path& sameBytes) {
    return writeWhole(target, wholePiece(bytes), FileMode::Shared, Leftovers::NoneCanBeThere,
                      durability, sameBytes, bytes.size());
}

Status replaceFileContentsDeferred(const fs::path& target, std::string_view bytes,
                                   const fs::path& sameBytes) {
    return writeWhole(target, wholePiece(bytes), FileMode::Shared, Leftovers::Remove,
                      Durability::Deferred, sameBytes, bytes.size());
}

Status syncWrittenFiles(const std::vector<fs::path>& files) {
    if (files.empty()) {
        return Done{};
    }
    WriteFailure failure;
#ifdef _WIN32
    for (const fs::path& file : files) {
        const int fd = ::_wopen(file.c_str(), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            continue;
        }
        const bool synced = ::_commit(fd) == 0;
        if (!synced) {
            failure.set("无法写入 " + utf8Of(file));
        }
        ::_close(fd);
        if (!synced) {
            return Failure{failure.kind, failure.reason};
        }
    }
    return Done{};
#else
    // Synced together at the end, the files' fsyncs share one commit of the file system's
    // journal: the first commits them all, and the others find their data on disk already.
    // (A sync of the whole file system would be one call, but waits for every other
    // program's writes as well.)
    const auto syncOne = [&failure](const fs::path& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return true;  // gone (a failed item's file, say): nothing of it to keep
        }
        const bool synced = ::fsync(fd) == 0;
        if (!synced) {
            failure.set("无法写入 " + utf8Of(path));
        }
        ::close(fd);
        return synced;
    };
    std::vector<fs::path> folders;
    for (const fs::path& file : files) {
        if (!syncOne(file)) {
            return Failure{failure.kind, failure.reason};
        }
        fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    for (const fs::path& folder : folders) {
        if (!syncOne(folder)) {
            return Failure{failure.kind, failure.reason};
        }
    }
    return Done{};
#endif  // _WIN32
}

Result<std::string> readFileContents(const fs::path& file) {
    return readRegularFile(file);
}

}  // namespace quobix
