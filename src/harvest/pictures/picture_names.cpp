#include "harvest/pictures/picture_names.h"

#include <algorithm>

#include "text/md5.h"
#include "text/time_stamps.h"
#include "text/utf8.h"

namespace quobix {

std::string_view pictureFileExtension(PackageKind kind) {
    return kind == PackageKind::Taobao ? ".tbi" : ".ali";
}
namespace {

// The explicit length of 14 keeps the closing zero byte in the set, which a plain literal
// conversion would drop.
constexpr std::string_view kFolderNameRemoved{"/\\.% :\t*?\"><|\0", 14};
constexpr std::string_view kFallbackFolderName = "description";

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += kPathSeparator;
    path += name;
    return path;
}

std::string descriptionPictureAddress(std::string_view path, std::string_view pictureFolder,
                                      std::string_view root) {
    std::string local(path);
    if (!root.empty() && path.size() > pictureFolder.size() && path.starts_with(pictureFolder) &&
        kPathSeparators.find(path[pictureFolder.size()]) != std::string_view::npos) {
        const std::size_t kept = root.find_last_not_of("\\/");
        local = std::string(root.substr(0, kept == std::string_view::npos ? 0 : kept + 1)) +
                std::string(path.substr(pictureFolder.size()));
    }
    std::replace(local.begin(), local.end(), '\\', '/');
    // "file:///" holds a POSIX path's own leading "/" already.
    if (!local.empty() && local.front() == '/') {
        local.erase(0, 1);
    }
    return "file:///" + local;
}

std::string itemDigestName(std::string_view title, std::string_view offerId,
                           std::int64_t& lastStamp, std::chrono::system_clock::time_point now) {
    const std::int64_t stamp = std::stoll(millisecondTimeStamp(now));
    // With a last stamp of 1000, a clock at 1000 or 990 gives 1001, and a clock at 1005 gives
    // 1005.
    lastStamp = std::max(stamp, lastStamp + 1);
    return md5HexOfText(std::to_string(lastStamp) + std::string(title) + std::string(offerId));
}

std::string shortDigest(std::string_view text) {
    return md5HexOfText(text).substr(8, 16);
}

std::string descriptionPictureName(std::string_view address, std::string_view type) {
    return shortDigest(address) + "." + std::string(type);
}

std::string descriptionFolderName(std::string_view title, std::string_view offerId) {
    std::string name;
    // Works byte by byte; the removed characters are all ASCII, so multi-byte UTF-8 characters
    // stay whole.
    for (const char c : title) {
        if (kFolderNameRemoved.find(c) == std::string_view::npos) {
            name += c;
        }
    }
    if (name.empty()) {
        return std::string(allDigits(offerId) ? offerId : kFallbackFolderName);
    }
    return std::string(utf8Prefix(name, kMaxFolderNameBytes));
}

}  // namespace quobix
