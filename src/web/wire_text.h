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

// An address as it may go on the wire: in GBK, with the bytes that may not stand in one
// (spaces, control characters, non-ASCII) percent-encoded, everything else as given, the
// caller's own percent-escapes included.
std::string wireAddress(std::string_view address);

}  // namespace quobix::web::detail
