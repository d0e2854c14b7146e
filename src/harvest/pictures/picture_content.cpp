#include "harvest/pictures/picture_content.h"

#include <algorithm>
#include <array>

#include "text/strings.h"

namespace quobix {
namespace {

constexpr std::size_t kSignatureBytes = 10;

// Signature prefixes in the order they are tried; the first that matches decides. The
// rendering drops leading zeros, so some rows name forms no real file has; they are kept
// so every picture gets the type it always had.
struct TypeRule {
    std::string_view prefix;
    std::string_view type;
};
constexpr std::array<TypeRule, 15> kTypeRules{{
    {"FFD8", "jpg"},
    {"0000020000", "tga"},
    {"0000100000", "tga"},
    {"474946383961", "gif"},
    {"474946383761", "gif"},
    {"89504E47", "png"},
    {"424D", "bmp"},
    {"0A", "pcx"},
    {"4D4D", "tiff"},
    {"4949", "tiff"},
    {"0000010001002020", "ico"},
    {"00001001002020", "ico"},
    {"0000020001002020", "cur"},
    {"464F524D", "iff"},
    {"52494646", "ani"},
}};

constexpr std::string_view kRiff = "RIFF";
constexpr std::string_view kWebp = "WEBP";

// A RIFF container holding a WebP picture: bytes 8 to 11 say "WEBP".
bool isWebp(std::string_view bytes) {
    return bytes.size() >= 12 && bytes.substr(0, 4) == kRiff && bytes.substr(8, 4) == kWebp;
}

}  // namespace

bool isBadPictureContent(std::string_view bytes) {
    if (bytes.empty() || bytes == kPlaceholderGif) {
        return true;
    }
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    return text.find("404") != std::string_view::npos;
}

std::string pictureSignature(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string signature;
    for (const char c : bytes.substr(0, kSignatureBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            signature += "00";
            continue;
        }
        if (byte >= 0x10) {
            signature += kDigits[byte >> 4];
        }
        signature += kDigits[byte & 0x0F];
    }
    return signature;
}

std::string pictureType(std::string_view bytes) {
    if (isWebp(bytes)) {
        return "webp";
    }
    const std::string signature = pictureSignature(bytes);
    const auto rule =
        std::find_if(kTypeRules.begin(), kTypeRules.end(), [&signature](const TypeRule& candidate) {
            return startsWith(signature, candidate.prefix);
        });
    if (rule != kTypeRules.end()) {
        return std::string(rule->type);
    }
    return signature.substr(0, kSignatureBytes) + ".JPG";
}

}  // namespace quobix
