#include "package/package_file.h"

#include <filesystem>

#include "base/atomic_file.h"
#include "package/package_columns.h"
#include "package/package_paths.h"
#include "package/package_row.h"
#include "text/encoding.h"
#include "text/strings.h"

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

Status writePackageFile(const std::string& path, std::string_view bytes) {
    Status written = replaceFileContents(packageFile(path), bytes);
    if (!written) {
        return Failure{written.failure().kind,
                       "the package file was not written: " + written.failure().message};
    }
    return written;
}

}  // namespace quobix
