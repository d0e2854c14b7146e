#pragma once
// What a downloaded picture is: whether its bytes can be used at all, and which file type
// its first bytes announce.

#include <string>
#include <string_view>

namespace quobix {

// The 1x1 GIF89a the picture servers send in place of a picture they do not have.
inline constexpr std::string_view kPlaceholderGif{
    "GIF89a\x01\x00\x01\x00\x91\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00\x00\x00"
    "\x21\xF9\x04\x01\x00\x00\x02\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02"
    "\x54\x01\x00\x3B",
    49};

// Empty, the placeholder GIF, or "404" in the text before the first zero byte (an error
// page sent as a picture).
bool isBadPictureContent(std::string_view bytes);

// The first ten bytes as hexadecimal: "00" for a zero byte, any other byte in upper case
// without a leading zero ("A" for 0x0A, "D8" for 0xD8).
std::string pictureSignature(std::string_view bytes);

// The file type the signature announces ("jpg", "gif", "png", "webp", ...); for a signature
// no rule knows, its first ten characters followed by ".JPG".
std::string pictureType(std::string_view bytes);

}  // namespace quobix
