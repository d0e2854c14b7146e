#pragma once

#include <string>
#include <string_view>

namespace quobix {

// MD5 of the raw bytes, lowercase hexadecimal.
std::string md5Hex(std::string_view bytes);

// MD5 of a text's GBK bytes, lowercase hexadecimal: the name of a stored picture.
std::string md5HexOfText(std::string_view utf8);

}  // namespace quobix
