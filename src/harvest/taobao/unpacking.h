#pragma once
// Unpacking the answers of the property-list sources: a gzip member and one file of a ZIP
// archive, both in memory and both under a cap on what they unpack to, so that a hostile
// answer can neither fill memory nor write a file of its choosing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quobix {

// The content of a gzip member (RFC 1952), read in steps of 8192 bytes up to the end of the
// member. std::nullopt when the data is not gzip, is cut short or damaged, or would unpack
// to more than `maxBytes`.
std::optional<std::string> gunzip(std::string_view compressed, std::size_t maxBytes);

// The content of the archive's member named exactly `name` (letter case included).
// std::nullopt when the archive cannot be read, holds no such member, the member is a
// symbolic link or encrypted, fails its checksum, or would unpack to more than `maxBytes`.
// Nothing is written anywhere: names inside the archive never become paths.
std::optional<std::string> zipMember(std::string_view archive, std::string_view name,
                                     std::size_t maxBytes);

}  // namespace quobix
