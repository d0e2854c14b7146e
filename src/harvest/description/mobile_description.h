#pragma once
// The mobile description ("wireless_desc"): the item's stored description pictures as
// "<img>" entries for the Taobao Assistant package.

#include <cstdint>
#include <string>
#include <vector>

#include "harvest/item/stored_picture.h"
#include "shell/package_kind.h"

namespace quobix {

// A picture needs more than this many bytes to get an entry (smaller ones are spacers and
// icons, not product pictures).
inline constexpr std::uintmax_t kMobilePictureMinBytes = 7168;
// Entries stop once the running total of the description pictures reaches this (2.5 MiB).
inline constexpr std::uintmax_t kMobileDescriptionMaxBytes = 2621440;

// "<wapDesc>" + one "<img>path</img>" per picture that qualifies + "</wapDesc>", or "" when
// no picture qualifies. A picture qualifies when `makeMobileDescription` is on, the kind is
// the Taobao Assistant kind, its byte size is above kMobilePictureMinBytes and its running
// total is below kMobileDescriptionMaxBytes.
std::string buildMobileDescription(const std::vector<StoredPicture>& pictures,
                                   bool makeMobileDescription, PackageKind kind);

}  // namespace quobix
