#pragma once
// The one place where a path and text meet. Inside the program every text is UTF-8; a path
// is the system's own (wide on Windows), and the standard library's narrow conversions
// (path(std::string), path::string()) read and write the system's ANSI code page on
// Windows, which garbles Chinese names. Everything that turns text into a path, or a path
// into text (a message, a package's picture address, a settings value), goes through here.

#include <filesystem>
#include <string>
#include <string_view>

namespace quobix {

// The path named by UTF-8 `text`. Never throws: on Windows a byte that is not UTF-8 stands
// as U+FFFD, as the system's own conversion gives it.
std::filesystem::path pathOfUtf8(std::string_view text);

// `path` as UTF-8 text, in its native form ("C:\\a\\b" on Windows). Never throws: a lone
// UTF-16 surrogate in a Windows name stands as U+FFFD.
std::string utf8Of(const std::filesystem::path& path);

// `path` as UTF-8 text with '/' between its parts on every system ("C:/a/b" on Windows).
std::string genericUtf8Of(const std::filesystem::path& path);

#ifdef _WIN32
// For base/ only: the system's UTF-16 and UTF-8, both ways, with the same U+FFFD for what
// does not convert.
std::wstring wideOfUtf8(std::string_view text);
std::string utf8OfWide(std::wstring_view text);
#endif

}  // namespace quobix
