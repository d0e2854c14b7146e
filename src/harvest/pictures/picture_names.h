#pragma once
// The names pictures are stored under: digest names for an item's main and colour pictures,
// address digests for its description pictures, and the folder its description pictures go
// to. Picture files live in the package's picture folder, where the importer finds them by
// these names.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/system_paths.h"
#include "shell/package_kind.h"

namespace quobix {

// The extension of the main and colour picture files of a package of `kind`, dot included.
std::string_view pictureFileExtension(PackageKind kind);

// `folder`, the separator, `name`.
std::string joinPath(std::string_view folder, std::string_view name);

// The "file:///" address a package's description gives the picture stored at `path`, a file
// under `pictureFolder`. With a `root` (the folder where the picture folder will be on the
// PC that imports the package: "C:\Users\me\Desktop\aliT123" or "/home/me/pictures"),
// the picture's place under `pictureFolder` is written under it instead; without one, the
// path as it is here. Either way the address separates its parts with "/" alone:
// "file:///C:/Users/me/Desktop/aliT123/a.jpg", "file:///home/me/pictures/a.jpg".
std::string descriptionPictureAddress(std::string_view path, std::string_view pictureFolder,
                                      std::string_view root);

// The digest name of one of an item's main or colour pictures: the MD5 (lowercase
// hexadecimal) of the GBK bytes of a millisecond time stamp, the title and the offer id.
// Each name takes the clock anew; a picture named within the same millisecond as the item's
// picture before it (or after the clock went back) takes the next millisecond instead, so
// no two pictures of an item share a name. `lastStamp` is the item's last stamp (0 before
// its first picture) and is updated.
std::string itemDigestName(
    std::string_view title, std::string_view offerId, std::int64_t& lastStamp,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// Characters 9 to 24 of the MD5 of a text's GBK bytes.
std::string shortDigest(std::string_view text);

// A description picture's file name: the short digest of its address as the description
// writes it, ".", the detected type.
std::string descriptionPictureName(std::string_view address, std::string_view type);

// The longest description folder name, in bytes: what every common file system takes as one
// name.
inline constexpr std::size_t kMaxFolderNameBytes = 255;

// The name of the folder for an item's description pictures: the title without / \ . % space
// : TAB * ? " > < | (nor zero bytes), cut to kMaxFolderNameBytes. A title with nothing left
// gives the offer id when that is all digits, else "description".
std::string descriptionFolderName(std::string_view title, std::string_view offerId);

}  // namespace quobix
