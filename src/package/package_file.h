#pragma once
// The package file: header, body and encoding of either kind, and writing it to disk.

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

// The bytes of the package file for a package body: every field-quote placeholder becomes
// a double quote, the header goes in front; kind 5 as GBK, kind 4 as UTF-16LE closed by
// one 16-bit zero.
std::string renderPackage(std::string_view body, PackageKind kind);

// Writes the bytes to a temporary file beside `path` and renames it over `path`, so that
// an interrupted write leaves either the old file or the new one, never half a file; a
// missing folder is created. Fails as Unwritable, the message saying what went wrong in
// plain words.
Status writePackageFile(const std::string& path, std::string_view bytes);

}  // namespace quobix
