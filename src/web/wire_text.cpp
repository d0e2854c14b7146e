/*
 * Converts UTF-8 text to the bytes that are sent, with GBK as the first choice. Header lines and
 * addresses share that conversion and differ in what they do about bytes that may not appear.
 */
#include "web/wire_text.h"

#include <algorithm>

#include "text/encoding.h"

namespace quobix::web::detail {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string wireBytes(std::string_view text) {
    if (isAscii(text)) {
        return std::string(text);
    }
    std::string gbk = utf8ToGbk(text);
    // The round trip detects loss: a character GBK lacks does not come back the same, so the whole
    // text stays UTF-8.
    return gbkToUtf8(gbk) == text ? gbk : std::string(text);
}

std::string safeHeaderLine(std::string_view line) {
    std::string safe(line);
    for (char& c : safe) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    return wireBytes(safe);
}

std::string wireAddress(std::string_view address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string target;
    for (const char c : wireBytes(address)) {
        const auto byte = static_cast<unsigned char>(c);
        // "中" is D6 D0 in GBK and becomes "%D6%D0"; a space becomes "%20", while "%" (0x25) passes
        // unchanged.
        if (byte <= 0x20 || byte >= 0x7F) {
            target += '%';
            target += kHex[byte >> 4];
            target += kHex[byte & 0x0F];
        } else {
            target += c;
        }
    }
    return target;
}

}  // namespace quobix::web::detail
