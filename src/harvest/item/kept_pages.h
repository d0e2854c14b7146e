#pragma once
// Copies of detail pages kept for diagnosis: the page of an item that ended incomplete or
// failed, or that met the marketplace's check, so that a seller can send it with a report.
// The folder is created for the owner alone, and so is every file in it, since a page may
// carry what the marketplace shows only to the seller's login. File names are made here,
// from the offer id, the time and the reason; nothing of the page names a file.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace quobix {

enum class KeptPageReason { Incomplete, Failed, Check };

// Writes `page` (UTF-8) into `folder` as "<offer id>-<YYYYMMDD-HHMMSS-mmm>-<reason>.html"
// (reason "incomplete", "failed" or "check"; "-2", "-3", ... added before ".html" when the
// name is taken), creating the folder (owner-only) when missing. An id that is not a run of
// ASCII digits is named "offer". Returns the file written.
Result<std::filesystem::path> keepDetailPage(const std::filesystem::path& folder,
                                             std::string_view offerId, std::string_view page,
                                             KeptPageReason reason);

}  // namespace quobix
