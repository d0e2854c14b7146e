#pragma once
// The picture files a journalled item's row names, checked before a resume counts the item
// as done: a row naming a picture that is gone would import without it.

#include <filesystem>
#include <string>
#include <vector>

#include "package/item_record.h"

namespace quobix {

// The files the row of `item` names: its main and colour pictures in `pictureFolder` (the
// picture list's names with the extension of `kind`), and the stored description pictures
// its description points at ("file:///" addresses).
std::vector<std::filesystem::path> picturesNamedBy(const ItemRecord& item, PackageKind kind,
                                                   const std::string& pictureFolder);

// Whether every file picturesNamedBy names is there whole: a regular file, not empty. (Every
// picture goes to disk whole or not at all, so a file that is there is the one written,
// unless something else cut it down.)
bool storedPicturesWhole(const ItemRecord& item, PackageKind kind,
                         const std::string& pictureFolder);

}  // namespace quobix
