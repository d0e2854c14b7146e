/*
 * Works out which encoding a page's bytes are in and turns them into UTF-8, and measures or cuts
 * text by its GBK byte count. savedPageText judges by the bytes first and hands everything but
 * UTF-16 on to pageText. That one takes the caller's charset, or asks metaCharset when it is
 * empty, and then picks between two decoders.
 */
#include "text/encoding.h"

#include <algorithm>
#include <utility>

#include "text/strings.h"
#include "text/utf8.h"

namespace quobix {

namespace {

// The length of the GBK (GB18030) character that starts at `at`, as cutGbk reads them.
std::size_t gbkCharacterLength(std::string_view gbk, std::size_t at) {
    const auto lead = static_cast<unsigned char>(gbk[at]);
    // A lead byte at the very end counts as one byte, which also keeps the read of the second byte
    // in bounds.
    if (lead < 0x81 || lead > 0xFE || at + 1 >= gbk.size()) {
        return 1;
    }
    const auto second = static_cast<unsigned char>(gbk[at + 1]);
    // Four may reach past the end of the text. cutGbk copes, as its limit is below the text's size
    // by then and such a character fails the limit test.
    return second >= 0x30 && second <= 0x39 ? 4 : 2;
}

bool charsetIsUtf8(std::string_view charset) {
    std::string name;
    for (char c : charset) {
        if (c == ' ' || c == '"' || c == '\'' || c == '\t') {
            continue;
        }
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return name == "utf-8" || name == "utf8";
}

}  // namespace

std::string_view cutGbk(std::string_view gbk, std::size_t limit) {
    if (gbk.size() <= limit) {
        return gbk;
    }
    std::size_t end = 0;
    while (end < gbk.size()) {
        const std::size_t next = end + gbkCharacterLength(gbk, end);
        // With two 2-byte characters and a limit of 3, end reaches 2, next would be 4, and the
        // first 2 bytes are returned.
        if (next > limit) {
            break;
        }
        end = next;
    }
    return gbk.substr(0, end);
}

std::size_t gbkLength(std::string_view utf8) {
    std::size_t length = 0;
    bool allAscii = true;
    for (char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            allAscii = false;
            break;
        }
        ++length;
    }
    return allAscii ? length : utf8ToGbk(utf8).size();
}

std::string metaCharset(std::string_view body) {
    const std::string_view head = body.substr(0, kCharsetScanBytes);
    constexpr std::string_view kMeta = "<meta";
    constexpr std::string_view kCharset = "charset";
    for (std::size_t at = findIgnoreCase(head, kMeta); at != std::string_view::npos;
         at = findIgnoreCase(head, kMeta, at + kMeta.size())) {
        const std::size_t end = head.find('>', at);
        const std::string_view tag =
            head.substr(at, end == std::string_view::npos ? head.size() - at : end - at);
        for (std::size_t name = findIgnoreCase(tag, kCharset); name != std::string_view::npos;
             name = findIgnoreCase(tag, kCharset, name + kCharset.size())) {
            std::size_t pos = tag.find_first_not_of(" \t\r\n", name + kCharset.size());
            // The word without "=" is no declaration, so the search goes on within the same tag.
            if (pos == std::string_view::npos || tag[pos] != '=') {
                continue;
            }
            pos = tag.find_first_not_of(" \t\r\n\"'", pos + 1);
            if (pos == std::string_view::npos) {
                // Leaves only the inner loop; later meta tags are still tried.
                break;
            }
            // The slash ends an unquoted value, so <meta charset=gbk/> gives gbk.
            const std::size_t stop = tag.find_first_of(" \t\r\n\"';/", pos);
            return std::string(
                tag.substr(pos, stop == std::string_view::npos ? tag.size() - pos : stop - pos));
        }
    }
    return {};
}

std::string pageText(std::string_view body, std::string_view charset) {
    const std::string declared = charset.empty() ? metaCharset(body) : std::string(charset);
    std::string bytes(body);
    for (char& c : bytes) {
        if (c == '\0') {
            c = ' ';
        }
    }
    if (charsetIsUtf8(declared)) {
        return sanitizeUtf8(bytes);
    }
    return gbkToUtf8(bytes);
}

std::string savedPageText(std::string_view bytes) {
    constexpr std::string_view kUtf16leMark = "\xFF\xFE";
    constexpr std::string_view kUtf16beMark = "\xFE\xFF";
    if (bytes.starts_with(kUtf8ByteOrderMark)) {
        return pageText(bytes.substr(kUtf8ByteOrderMark.size()), "utf-8");
    }
    if (bytes.starts_with(kUtf16leMark) || bytes.starts_with(kUtf16beMark)) {
        std::string units(bytes.substr(kUtf16leMark.size()));
        if (bytes.starts_with(kUtf16beMark)) {
            // UTF-16BE 00 41 becomes 41 00, as the decoder reads little-endian only; an odd last
            // byte stays put.
            for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
                std::swap(units[i], units[i + 1]);
            }
        }
        std::string text = utf16leToUtf8(units);
        // Must follow decoding: in UTF-16 every ASCII character contains a zero byte.
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    }
    return pageText(bytes, isMultiByteUtf8(bytes) ? "utf-8" : "");
}

}  // namespace quobix
