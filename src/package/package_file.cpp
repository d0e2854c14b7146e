#include "package/package_file.h"

#include <filesystem>

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "base/regular_file.h"
#include "package/package_columns.h"
#include "package/package_paths.h"
#include "package/package_row.h"
#include "text/encoding.h"

namespace quobix {
namespace {

// Taobao Assistant reads the first line as 48 fields, one fewer than the columns.
constexpr std::string_view kTaobaoVersion = "version 1.00";
// 47 commas after the version text separate 48 fields, the 47 after the first one empty.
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
    // The byte-order mark goes in as two raw bytes ahead of the encoded text, so the 16-bit units
    // after it start at even offsets.
    return "\xFF\xFE" + utf8ToUtf16le(text);
}

std::string renderPackage(std::span<const ItemRecord> items, PackageKind kind) {
    std::string rows;
    for (const ItemRecord& item : items) {
        rows += packageRow(item, kind);
    }
    if (kind == PackageKind::Alibaba) {
        std::string bytes = alibabaHeaderBytes();
        bytes += utf8ToUtf16le(rows);
        bytes.append(2, '\0');
        return bytes;
    }
    return utf8ToGbk(taobaoHeader() + rows);
}

namespace {

// No package of a thousand items comes near this; a larger file is not read into memory.
constexpr std::uintmax_t kMaxPackageFileBytes = 1u << 30;

// Encoded once, on first use; the view stays valid because the string behind it is static.
std::string_view taobaoHeaderBytes() {
    static const std::string header = utf8ToGbk(taobaoHeader());
    return header;
}

// The 16-bit zero that closes a kind 4 file.
constexpr std::string_view kAlibabaEnd{"\0\0", 2};

}  // namespace

std::optional<PackageKind> packageKindOfBytes(std::string_view bytes) {
    // The version text is ASCII and reads the same in GBK, so raw bytes can be compared without
    // decoding.
    if (bytes.starts_with(kTaobaoVersion)) {
        return PackageKind::Taobao;
    }
    // The whole application line has to match, version and login id included.
    if (bytes.starts_with("\xFF\xFE" + utf8ToUtf16le(kAlibabaAppLine))) {
        return PackageKind::Alibaba;
    }
    return std::nullopt;
}

Result<std::string> readPackageFile(const std::string& path) {
    return readRegularFile(pathOfUtf8(path), kMaxPackageFileBytes);
}

Result<PackageKind> packageFileKind(const std::string& path) {
    Result<std::string> bytes = readPackageFile(path);
    if (!bytes) {
        return bytes.failure();
    }
    if (const std::optional<PackageKind> kind = packageKindOfBytes(*bytes)) {
        return *kind;
    }
    return Failure{FailureKind::Invalid, path + " 不是数据包文件"};
}

Status rowsCanFollow(std::string_view existing, PackageKind kind) {
    const std::optional<PackageKind> existingKind = packageKindOfBytes(existing);
    if (!existingKind) {
        return Failure{FailureKind::Invalid, "那里的文件不是数据包"};
    }
    if (*existingKind != kind) {
        return Failure{FailureKind::Invalid,
                       "那里的文件是" + std::string(packageKindName(*existingKind)) +
                           "数据包，不是" + std::string(packageKindName(kind)) + "数据包"};
    }
    return Done{};
}

Result<std::string> appendedPackage(std::string_view existing, std::string_view added) {
    const std::optional<PackageKind> kind = packageKindOfBytes(added);
    if (!kind) {
        return Failure{FailureKind::Invalid, "那里的文件不是数据包"};
    }
    if (const Status fits = rowsCanFollow(existing, *kind); !fits) {
        return fits.failure();
    }
    std::string bytes(existing);
    if (*kind == PackageKind::Alibaba) {
        const std::string header = alibabaHeaderBytes();
        if (bytes.ends_with(kAlibabaEnd) && bytes.size() % 2 == 0) {
            bytes.resize(bytes.size() - kAlibabaEnd.size());
        }
        if (added.starts_with(header)) {
            added.remove_prefix(header.size());
        }
        return bytes + std::string(added);
    }
    if (!bytes.empty() && !bytes.ends_with('\n')) {
        bytes += "\r\n";  // a last row without its end: the first new row starts a line
    }
    if (added.starts_with(taobaoHeaderBytes())) {
        added.remove_prefix(taobaoHeaderBytes().size());
    }
    return bytes + std::string(added);
}

Status writePackageFile(const std::string& path, std::string_view bytes, PackageWrite write) {
    const std::filesystem::path file = pathOfUtf8(path);
    std::string appended;
    if (write == PackageWrite::Append) {
        Result<std::string> existing = readPackageFile(path);
        if (existing) {
            Result<std::string> joined = appendedPackage(*existing, bytes);
            if (!joined) {
                return Failure{joined.failure().kind,
                               "数据包文件没有写成：" + joined.failure().message};
            }
            appended = std::move(joined).value();
            bytes = appended;
        } else if (existing.failure().kind != FailureKind::Missing) {
            return Failure{existing.failure().kind,
                           "数据包文件没有写成：" + existing.failure().message};
        }
    }
    Status written = replaceFileContents(file, bytes);
    if (!written) {
        return Failure{written.failure().kind, "数据包文件没有写成：" + written.failure().message};
    }
    return written;
}

namespace {

// The earlier part as the rows that follow it need it: a kind 4 file without its closing
// zero, a kind 5 file whose last row has its line end.
std::string_view earlierPartBeforeRows(std::string_view earlier, PackageKind kind,
                                       std::string& withLineEnd) {
    if (kind == PackageKind::Alibaba) {
        if (earlier.ends_with(kAlibabaEnd) && earlier.size() % 2 == 0) {
            earlier.remove_suffix(kAlibabaEnd.size());
        }
        return earlier;
    }
    if (!earlier.empty() && !earlier.ends_with('\n')) {
        withLineEnd = std::string(earlier) + "\r\n";
        return withLineEnd;
    }
    return earlier;
}

std::string encodedRow(const ItemRecord& item, PackageKind kind) {
    const std::string row = packageRow(item, kind);
    return kind == PackageKind::Alibaba ? utf8ToUtf16le(row) : utf8ToGbk(row);
}

}  // namespace

Status writePackageRows(const std::string& path, std::optional<std::string_view> earlierPart,
                        std::span<const ItemRecord> items, PackageKind kind) {
    return writePackageRows(
        path, earlierPart, items.size(),
        [items](std::size_t index) -> Result<ItemRecord> { return items[index]; }, kind);
}

Status writePackageRows(const std::string& path, std::optional<std::string_view> earlierPart,
                        std::size_t count, const PackageItemAt& itemAt, PackageKind kind) {
    const auto notWritten = [](FailureKind failure, const std::string& why) {
        return Failure{failure, "数据包文件没有写成：" + why};
    };
    if (earlierPart) {
        if (const Status fits = rowsCanFollow(*earlierPart, kind); !fits) {
            return notWritten(fits.failure().kind, fits.failure().message);
        }
    }
    std::string earlierWithLineEnd;
    const std::string alibabaHeader = kind == PackageKind::Alibaba ? alibabaHeaderBytes() : "";
    const std::string_view head =
        earlierPart ? earlierPartBeforeRows(*earlierPart, kind, earlierWithLineEnd)
        : kind == PackageKind::Alibaba ? std::string_view(alibabaHeader)
                                       : taobaoHeaderBytes();
    // The head, each item's row, then for kind 4 the closing zero.
    using Piece = Result<std::optional<std::string_view>>;
    std::size_t next = 0;
    std::string row;
    const FilePieces pieces = [&]() -> Piece {
        const std::size_t at = next++;
        if (at == 0) {
            return std::optional(head);
        }
        if (at <= count) {
            Result<ItemRecord> item = itemAt(at - 1);
            if (!item) {
                return item.failure();
            }
            row = encodedRow(*item, kind);
            return std::optional<std::string_view>(row);
        }
        if (at == count + 1 && kind == PackageKind::Alibaba) {
            return std::optional(kAlibabaEnd);
        }
        return std::optional<std::string_view>();
    };
    Status written = replaceFileContentsInPieces(pathOfUtf8(path), pieces);
    if (!written) {
        return notWritten(written.failure().kind, written.failure().message);
    }
    return written;
}

}  // namespace quobix
