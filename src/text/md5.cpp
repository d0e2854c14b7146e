/*
 * Hashes bytes with OpenSSL's one-shot EVP_Digest and spells the digest in hex, high half of each
 * byte first; text is converted to GBK beforehand.
 */
#include "text/md5.h"

#include <openssl/evp.h>

#include "text/encoding.h"

namespace quobix {

std::string md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &digestLength, EVP_md5(), nullptr) != 1) {
        // An empty result means the digest call failed; empty input still hashes to 32 digits.
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t{digestLength} * 2);
    for (unsigned int i = 0; i < digestLength; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

std::string md5HexOfText(std::string_view utf8) {
    return md5Hex(utf8ToGbk(utf8));
}

}  // namespace quobix
