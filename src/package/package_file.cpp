#include "package/package_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "package/package_columns.h"
#include "package/package_row.h"
#include "text/encoding.h"
#include "text/strings.h"

#ifdef _WIN32
#include <fstream>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quobix {
namespace {

// Taobao Assistant reads the first line as 48 fields, one fewer than the columns.
constexpr std::string_view kTaobaoVersion = "version 1.00";
constexpr std::size_t kTaobaoVersionCommas = 47;
// "kvr" is the importer's fixed login id, not the user's.
constexpr std::string_view kAlibabaAppLine = "appname:alizhuli;version:6.2.9.11627;loginid:kvr";

std::string joinColumns(PackageKind kind, bool titles, char separator) {
    std::string line;
    bool first = true;
    for (const PackageColumn& column : packageColumns(kind)) {
        if (!first) {
            line += separator;
        }
        first = false;
        line += titles ? column.title : column.key;
    }
    return line;
}

std::filesystem::path toPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A name beside the target, so that the final rename stays on one file system.
std::string temporarySibling(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    const unsigned salt = device() ^ (counter.fetch_add(1) * 2654435761u);
    return target + ".part-" + std::to_string(salt);
}

#ifdef _WIN32

bool writeNewFile(const std::string& temporary, std::string_view bytes, std::string& error) {
    std::ofstream out(toPath(temporary), std::ios::binary | std::ios::trunc);
    if (!out) {
        error = "cannot create " + temporary;
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        error = "cannot write " + temporary + " (disk full?)";
        return false;
    }
    return true;
}

#else

bool writeNewFile(const std::string& temporary, std::string_view bytes, std::string& error) {
    // O_EXCL: never write through a file or link that is already there.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = "cannot create " + temporary + ": " + std::strerror(errno);
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = "cannot write " + temporary + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temporary.c_str());
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // The data must be on disk before the rename makes it the package file.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

#endif

}  // namespace

std::string taobaoHeader() {
    std::string header(kTaobaoVersion);
    header.append(kTaobaoVersionCommas, ',');
    header += "\r\n";
    header += joinColumns(PackageKind::Taobao, false, ',') + "\r\n";
    header += joinColumns(PackageKind::Taobao, true, ',') + "\r\n";
    return header;
}

std::string alibabaHeaderBytes() {
    std::string text(kAlibabaAppLine);
    text += '\n';
    text += joinColumns(PackageKind::Alibaba, false, '\t') + "\n";
    text += joinColumns(PackageKind::Alibaba, true, '\t') + "\n";
    return "\xFF\xFE" + utf8ToUtf16le(text);
}

std::string renderPackage(std::string_view body, PackageKind kind) {
    const std::string unquoted = replaceAll(body, kFieldQuote, "\"");
    if (kind == PackageKind::Alibaba) {
        std::string bytes = alibabaHeaderBytes();
        bytes += utf8ToUtf16le(unquoted);
        bytes.append(2, '\0');
        return bytes;
    }
    return utf8ToGbk(taobaoHeader() + unquoted);
}

bool writePackageFile(const std::string& path, std::string_view bytes, std::string& error) {
    error.clear();
    if (path.empty()) {
        error = "no package file name was given";
        return false;
    }
    const std::filesystem::path target = toPath(path);
    std::error_code code;
    if (std::filesystem::is_directory(target, code)) {
        error = "cannot write the package file " + path + ": it is a folder";
        return false;
    }
    const std::string temporary = temporarySibling(path);
    if (!writeNewFile(temporary, bytes, error)) {
        error = "cannot write the package file " + path + " (" + error + ")";
        return false;
    }
    std::filesystem::rename(toPath(temporary), target, code);
    if (code) {
        error = "cannot replace the package file " + path + ": " + code.message();
        std::filesystem::remove(toPath(temporary), code);
        return false;
    }
    return true;
}

}  // namespace quobix
