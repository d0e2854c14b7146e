#include "text/utf8.h"

namespace quobix {

namespace {

struct Scan {
    std::size_t length;  // of the well-formed character, 0 when there is none
    std::size_t prefix;  // bytes that could still begin a character (at least 1)
};

// `text` must not be empty, since the first byte is read unchecked; the callers see to that.
Scan scan(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {1, 1};
    }
    std::size_t length = 0;
    // Only the second byte ever has a narrower range than 0x80 to 0xBF. That is enough to shut out
    // overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;  // overlong below U+0800
        } else if (lead == 0xED) {
            high = 0x9F;  // UTF-16 surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;  // overlong below U+10000
        } else if (lead == 0xF4) {
            high = 0x8F;  // past U+10FFFF
        }
    } else {
        // Stray continuation bytes, 0xC0 and 0xC1 (overlong only) and 0xF5 upwards can't begin a
        // character.
        return {0, 1};
    }
    std::size_t i = 1;
    for (; i < length && i < text.size(); ++i) {
        const unsigned char lower = i == 1 ? low : 0x80;
        const unsigned char upper = i == 1 ? high : 0xBF;
        if (byte(i) < lower || byte(i) > upper) {
            // The byte that doesn't fit is not consumed, as it may begin a character itself: E4 B8
            // 41 gives a prefix of 2, and "A" survives.
            return {0, i};
        }
    }
    return i == length ? Scan{length, length} : Scan{0, i};
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text) {
    return text.empty() ? 0 : scan(text).length;
}

std::size_t utf8InvalidLength(std::string_view text) {
    return text.empty() ? 0 : scan(text).prefix;
}

std::size_t utf8Advance(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) {
        // Never 0, even past the end, so loops that add the result always move on.
        return 1;
    }
    const std::size_t length = utf8SequenceLength(text.substr(offset));
    return length == 0 ? 1 : length;
}

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t step = utf8Advance(text, end);
        // With two three-byte characters and maxBytes 4, the second step would reach 6, so the
        // result keeps 3 bytes. A malformed byte counts as a step of one.
        if (end + step > maxBytes) {
            break;
        }
        end += step;
    }
    return text.substr(0, end);
}

std::string sanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        const Scan found = scan(text.substr(i));
        if (found.length == 0) {
            out += "\xEF\xBF\xBD";
            i += found.prefix;
        } else {
            out.append(text.substr(i, found.length));
            i += found.length;
        }
    }
    return out;
}

bool isMultiByteUtf8(std::string_view bytes) {
    bool multiByte = false;
    for (std::size_t at = 0; at < bytes.size();) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = utf8SequenceLength(bytes.substr(at));
        if (length == 0) {
            return false;
        }
        multiByte = true;
        at += length;
    }
    return multiByte;
}

namespace {

char32_t codePointAt(std::string_view text, std::size_t offset, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    switch (length) {
        case 2:
            return char32_t(byte(0) & 0x1FU) << 6U | char32_t(byte(1) & 0x3FU);
        case 3:
            return char32_t(byte(0) & 0x0FU) << 12U | char32_t(byte(1) & 0x3FU) << 6U |
                   char32_t(byte(2) & 0x3FU);
        case 4:
            return char32_t(byte(0) & 0x07U) << 18U | char32_t(byte(1) & 0x3FU) << 12U |
                   char32_t(byte(2) & 0x3FU) << 6U | char32_t(byte(3) & 0x3FU);
        default:
            return byte(0);
    }
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t offset = 0; offset < text.size();) {
        const std::size_t length = utf8Advance(text, offset);
        width += isWide(codePointAt(text, offset, length)) ? 2U : 1U;
        offset += length;
    }
    return width;
}

}  // namespace quobix
