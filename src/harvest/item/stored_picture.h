#pragma once
// One picture of a description that the picture download stored on disk, as the image-tag
// pass reports it, in storing order. The mobile description is built from these.

#include <cstdint>
#include <string>

namespace quobix {

struct StoredPicture {
    std::string path;  // the local file path, without a "file:///" prefix
    std::uintmax_t byteSize = 0;
    // The byte sizes of the item's description pictures stored so far, this one included.
    std::uintmax_t runningTotal = 0;
};

}  // namespace quobix
