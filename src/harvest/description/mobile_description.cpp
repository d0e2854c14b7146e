/*
 * Joins the paths of the qualifying pictures, in the order given, into one tagged string.
 */
#include "harvest/description/mobile_description.h"

namespace quobix {

std::string buildMobileDescription(const std::vector<StoredPicture>& pictures,
                                   bool makeMobileDescription, PackageKind kind) {
    if (!makeMobileDescription || kind != PackageKind::Taobao) {
        return {};
    }
    std::string entries;
    for (const StoredPicture& picture : pictures) {
        // Both limits are exclusive: 7168 bytes give no entry, 7169 do. A picture that fails is
        // skipped and the loop goes on.
        if (picture.byteSize > kMobilePictureMinBytes &&
            picture.runningTotal < kMobileDescriptionMaxBytes) {
            entries += "<img>" + picture.path + "</img>";
        }
    }
    return entries.empty() ? std::string() : "<wapDesc>" + entries + "</wapDesc>";
}

}  // namespace quobix
