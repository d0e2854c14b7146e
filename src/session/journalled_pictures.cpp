#include "session/journalled_pictures.h"

#include <string_view>
#include <system_error>

#include "base/path_text.h"
#include "harvest/pictures/picture_names.h"

namespace quobix {
namespace {

constexpr std::string_view kEntryEnd = "|;";
constexpr std::string_view kFileAddressPrefix = "file:///";
// What ends a file address in a description: its attribute's quote, a tag's end, a space.
constexpr std::string_view kAddressEnds = "\"'> \t\r\n)";

// The local path of a "file:///" address: a drive path as it stands, else from the root.
std::filesystem::path pathOfFileAddress(std::string_view rest) {
    if (rest.size() >= 2 && rest[1] == ':') {
        return pathOfUtf8(rest);
    }
    return pathOfUtf8("/" + std::string(rest));
}

}  // namespace

std::vector<std::filesystem::path> picturesNamedBy(const ItemRecord& item, PackageKind kind,
                                                   const std::string& pictureFolder) {
    std::vector<std::filesystem::path> files;
    const std::string extension(pictureFileExtension(kind));
    std::string_view list = item.picture;
    while (!list.empty()) {
        const std::size_t end = list.find(kEntryEnd);
        const std::string_view entry = list.substr(0, end);
        list.remove_prefix(end == std::string_view::npos ? list.size() : end + kEntryEnd.size());
        const std::string_view name = entry.substr(0, entry.find(':'));
        if (!name.empty()) {
            files.push_back(pathOfUtf8(joinPath(pictureFolder, std::string(name) + extension)));
        }
    }
    const std::string_view description = item.description;
    for (std::size_t at = description.find(kFileAddressPrefix); at != std::string_view::npos;
         at = description.find(kFileAddressPrefix, at)) {
        at += kFileAddressPrefix.size();
        const std::size_t end = description.find_first_of(kAddressEnds, at);
        const std::string_view rest = description.substr(at, end - at);
        if (!rest.empty()) {
            files.push_back(pathOfFileAddress(rest));
        }
    }
    return files;
}

bool storedPicturesWhole(const ItemRecord& item, PackageKind kind,
                         const std::string& pictureFolder) {
    for (const std::filesystem::path& file : picturesNamedBy(item, kind, pictureFolder)) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error) ||
            std::filesystem::file_size(file, error) == 0 || error) {
            return false;
        }
    }
    return true;
}

}  // namespace quobix
