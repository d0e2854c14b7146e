#pragma once
// The Property list of a Taobao category: its properties and their standard values with
// their ids, as JSON. Kept per category in the options folder ("<cid>.txt", UTF-8 as
// received) for 30 days; fetched from the primary source, and when that refuses, from the
// archive source and then the secondary source. Every request is a Time-limited request.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/hosts.h"

namespace quobix {

// Every answer, unpacked archive member and unpacked gzip answer is capped here: a real list
// is a few megabytes. Beyond the cap the answer counts as empty.
inline constexpr std::size_t kMaxPropertyListBytes = 32u << 20;

// A cache file is fresh when it changed within this time and holds more than
// kShortestUsableList bytes; an answer shorter than kShortestUsableList + 1 is refused.
inline constexpr std::chrono::hours kCacheLifetime{30 * 24};
inline constexpr std::size_t kShortestUsableList = 699;

struct PropertyListSources {
    Hosts hosts;  // props (primary), archive (archive and report), secondary
    std::filesystem::path optionsDir;
};

enum class PropertySource { Primary, Archive, Secondary, Report };

// The source's address over plain HTTP (unless the host is a full origin); "" when its host
// is empty. `offerId` is used by the report address only.
std::string propertySourceAddress(PropertySource source, std::string_view categoryId,
                                  std::string_view offerId, const Hosts& hosts);

// optionsDir / (categoryId + ".txt").
std::filesystem::path propertyCacheFile(const std::filesystem::path& optionsDir,
                                        std::string_view categoryId);

// Whether the cache file can be used instead of a request at `now`.
bool isFreshCache(const std::filesystem::path& file, std::filesystem::file_time_type now);

// Whether a primary answer (or a cache file's content) is no property list: an error
// message of the service, its login page, or too short to be a list.
bool isRefusedList(std::string_view content);

// Get property list: the category's Property list as UTF-8 text in which every character
// that GBK lacks has become "?". Cache, primary source, archive source, secondary source (and
// then the report address), as each one before gave nothing usable. "" when `categoryId` is
// not a run of ASCII digits (no source is asked) or when every source failed.
std::string getPropertyList(std::string_view categoryId, std::string_view offerId,
                            const PropertyListSources& sources);

}  // namespace quobix
