#pragma once
// The package file: header, body and encoding of either kind, and writing it to disk.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "package/item_record.h"

namespace quobix {

// Kind 5: three lines ("version 1.00" and 47 commas, the 49 keys, the 49 titles), CR LF
// ends, UTF-8 (encoded to GBK with the body).
std::string taobaoHeader();

// Kind 4: byte-order mark FF FE and three LF-ended lines in UTF-16LE, 1,086 bytes.
std::string alibabaHeaderBytes();

// The bytes of the package file: the header, then one row per item in their order
// (package_row.h); kind 5 as GBK, kind 4 as UTF-16LE closed by one 16-bit zero.
std::string renderPackage(std::span<const ItemRecord> items, PackageKind kind);

// The kind of a package file's bytes by its first line ("version 1.00" for kind 5, the
// byte-order mark and "appname:alizhuli" for kind 4); std::nullopt for anything else.
std::optional<PackageKind> packageKindOfBytes(std::string_view bytes);

// The kind of the package file at `path`. Fails as Missing when there is none, Unreadable
// when it cannot be read (a folder, a pipe, a device), Invalid when it is no package.
Result<PackageKind> packageFileKind(const std::string& path);

// The bytes of the package file at `path`, read no further than a package may be long. Fails
// as Missing, Unreadable or OverLimit as reading a file does.
Result<std::string> readPackageFile(const std::string& path);

enum class PackageWrite {
    Replace,  // the file holds this run's rows alone
    Append,   // this run's rows go after those of the package already there, of the same kind
};

// Whether rows of a package of `kind` can follow `existing` (a whole package file): Invalid,
// saying why, when it is no package or one of the other kind.
Status rowsCanFollow(std::string_view existing, PackageKind kind);

// `existing` (a whole package file) with the rows of `added` (a rendered package of the
// same kind) after its own, the header once. Fails as Invalid when the two are not packages
// of one kind.
Result<std::string> appendedPackage(std::string_view existing, std::string_view added);

// Writes the bytes to a temporary file beside `path` and renames it over `path`, so that
// an interrupted write leaves either the old file or the new one, never half a file; a
// missing folder is created. With PackageWrite::Append the rows of `bytes` go after those
// of the package at `path` (none there: `bytes` as they are). Fails as Unwritable, the
// message saying what went wrong in plain words, or with the kind of appendedPackage or
// of reading the existing package.
Status writePackageFile(const std::string& path, std::string_view bytes,
                        PackageWrite write = PackageWrite::Replace);

// Writes the package file at `path` as writePackageFile does with the bytes of
// appendedPackage(*earlierPart, renderPackage(items, kind)) (without an earlier part, those
// of renderPackage alone), each row rendered and encoded as it is written: the package's
// bytes are never whole in memory. Fails as appendedPackage when the earlier part is no
// package of `kind`, else as writePackageFile.
Status writePackageRows(const std::string& path, std::optional<std::string_view> earlierPart,
                        std::span<const ItemRecord> items, PackageKind kind);

// The package's `count` items, had one at a time by their place in it (from 0): a run's
// items are read back from its journal as they are written. A failure to have one ends the
// writing, the file left as it was, and is the writing's failure.
using PackageItemAt = std::function<Result<ItemRecord>(std::size_t index)>;
Status writePackageRows(const std::string& path, std::optional<std::string_view> earlierPart,
                        std::size_t count, const PackageItemAt& itemAt, PackageKind kind);

}  // namespace quobix
