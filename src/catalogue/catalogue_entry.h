#pragma once
// What the catalogue of copied offers tells of an offer, apart from the file that keeps it:
// its newest copy and its line in a list, and where an options folder keeps the file.

#include <cstdint>
#include <filesystem>
#include <string>

namespace quobix {

inline constexpr const char* kCatalogueFileName = "catalogue.sqlite";

struct CopyRecord {
    std::int64_t copiedAt = 0;  // seconds since 1970-01-01 UTC
    std::string package;
    int packageKind = 0;
};

// One offer of the catalogue as a list shows it.
struct CatalogueEntry {
    std::string offerId;
    std::string title;    // of the newest look that saw the offer
    std::string package;  // of the newest copy
    std::int64_t copiedAt = 0;
    std::int64_t checkedAt = 0;  // the newest source check; 0: never checked
};

// The catalogue of an options folder.
std::filesystem::path catalogueFile(const std::filesystem::path& optionsDir);

}  // namespace quobix
