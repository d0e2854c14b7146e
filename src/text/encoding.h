#pragma once
// Code pages at the edges of the program. Inside, every text is UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace quobix {

// GBK bytes (as the marketplace serves them) to UTF-8. Decodes as GB18030, a superset of
// GBK, so no GBK byte sequence is ever lost; a byte that starts no valid sequence becomes
// U+FFFD.
std::string gbkToUtf8(std::string_view gbk);

// UTF-8 to GBK bytes. A character that GBK lacks becomes "?"; invalid UTF-8 bytes too.
std::string utf8ToGbk(std::string_view utf8);

// UTF-8 to GB18030 bytes: GBK's two bytes for every character GBK has, four bytes for the
// others, so nothing is lost and gbkToUtf8 reads it all back. For files only this program
// reads (the item list file). Invalid UTF-8 bytes become "?".
std::string utf8ToGb18030(std::string_view utf8);

// UTF-8 to UTF-16LE bytes (no byte-order mark), and back. Invalid input becomes U+FFFD.
std::string utf8ToUtf16le(std::string_view utf8);
std::string utf16leToUtf8(std::string_view utf16le);

// The longest start of `gbk` of at most `limit` bytes that ends on a character boundary, so
// that a cut never leaves half a character to be decoded as garbage. Characters are read
// from the first byte on: a byte 0x81..0xFE opens two bytes, or four when a digit
// (0x30..0x39) follows it (a GB18030 sequence); any other byte stands alone. A text of at
// most `limit` bytes comes back whole.
std::string_view cutGbk(std::string_view gbk, std::size_t limit);

// Length of a text in GBK bytes: one byte per ASCII character, two per Chinese character,
// as the product's "length in bytes" rules count.
std::size_t gbkLength(std::string_view utf8);

// How far into a body a page's own charset declaration is looked for: as far as a browser
// looks before it decides.
inline constexpr std::size_t kCharsetScanBytes = 1024;

// The charset that a <meta charset="..."> or <meta http-equiv="Content-Type"
// content="...; charset=..."> tag within the first kCharsetScanBytes of `body` names, as
// written; "" when there is none.
std::string metaCharset(std::string_view body);

// A response body as a page: every zero byte becomes a space, then the bytes are decoded
// with the declared charset ("utf-8", "gbk", "gb2312", "gb18030", any case; when the answer
// declares none, the page's own meta tag), and as GBK when there is none or it is unknown.
// Bytes that are not UTF-8 in a page declared UTF-8 become U+FFFD.
std::string pageText(std::string_view body, std::string_view charset = {});

// A page saved to a file, decoded by the bytes' own evidence before its declaration, since
// pages saved by scripts keep a <meta charset> that no longer says what they are: a
// byte-order mark (UTF-8, UTF-16LE, UTF-16BE) wins and is dropped; else bytes that are
// well-formed UTF-8 holding multi-byte characters are UTF-8 whatever the meta says; else
// the meta charset as pageText reads it, GB18030 when there is none. Zero characters
// become spaces, as in pageText.
std::string savedPageText(std::string_view bytes);

}  // namespace quobix
