#include "base/path_text.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <limits>
#endif

namespace quobix {

#ifdef _WIN32

// The system's own conversions rather than the standard library's char8_t ones: those throw
// on a malformed sequence, and a file name is no reason for a run to stop.
std::wstring wideOfUtf8(std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int wide = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(wide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, result.data(), wide);
    return result;
}

std::string utf8OfWide(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(bytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, result.data(), bytes, nullptr, nullptr);
    return result;
}

std::filesystem::path pathOfUtf8(std::string_view text) {
    return std::filesystem::path(wideOfUtf8(text));
}

std::string utf8Of(const std::filesystem::path& path) {
    return utf8OfWide(path.native());
}

std::string genericUtf8Of(const std::filesystem::path& path) {
    std::string text = utf8Of(path);
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

#else

// A POSIX path is bytes, and the program's texts are UTF-8 bytes: nothing to convert.
std::filesystem::path pathOfUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string_view(
        reinterpret_cast<const char8_t*>(text.data()),  // NOLINT(*-reinterpret-cast)
        text.size()));
}

std::string utf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string genericUtf8Of(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return {text.begin(), text.end()};
}

#endif

}  // namespace quobix
