#pragma once
// How the program's texts go on the wire. Inside they are UTF-8; the marketplace reads its
// own code page, so form text, header lines and the address leave as GBK.

#include <string>
#include <string_view>

namespace quobix::web::detail {

// The text in GBK; a text GBK cannot hold keeps its UTF-8 bytes rather than turning
// characters into "?".
std::string wireBytes(std::string_view text);

// One header line as it may go out: in GBK, with any CR, LF or NUL turned into a space so
// that no caller's text can smuggle in a header of its own.
std::string safeHeaderLine(std::string_view line);

// The path (with its query) as a request target: bytes that may not stand on a request line
// (spaces, control characters, non-ASCII) are percent-encoded, everything else is sent as
// given, the caller's own percent-escapes included.
std::string requestTarget(std::string_view path);

}  // namespace quobix::web::detail
