// The one place where text crosses into another code page, and the one place that does so
// through the system: iconv on POSIX systems, the conversion functions of Windows (code pages
// 936 and 54936) there. Both give the same bytes for the same text.
#include "text/encoding.h"

#include "text/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#include <cstring>
#endif

namespace quobix {

#ifdef _WIN32

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";
constexpr UINT kGbkCodePage = 936;
constexpr UINT kGb18030CodePage = 54936;

// The code point of the well-formed UTF-8 character of `length` bytes at the start of `text`.
char32_t decodeUtf8(std::string_view text, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (length == 1) {
        return byte(0);
    }
    char32_t point = byte(0) & (0xFFU >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        point = (point << 6) | (byte(i) & 0x3FU);
    }
    return point;
}

void appendUtf16(std::wstring& out, char32_t point) {
    if (point >= 0x10000) {
        point -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (point >> 10));
        out += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    } else {
        out += static_cast<wchar_t>(point);
    }
}

void appendUtf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// One character in `codePage`; "" when the code page lacks it.
std::string encodeCharacter(UINT codePage, const std::wstring& character) {
    char buffer[8];
    BOOL defaulted = FALSE;
    const bool strict = codePage == kGbkCodePage;
    const int written =
        ::WideCharToMultiByte(codePage, strict ? WC_NO_BEST_FIT_CHARS : 0, character.data(),
                              static_cast<int>(character.size()), buffer, sizeof buffer, nullptr,
                              strict ? &defaulted : nullptr);
    if (written <= 0 || defaulted) {
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(written));
}

// One GBK or GB18030 character (of 2 or 4 bytes) as UTF-8; "" when it stands for none.
std::string decodeCharacter(std::string_view bytes) {
    wchar_t wide[4];
    const UINT codePage = bytes.size() == 2 ? kGbkCodePage : kGb18030CodePage;
    int got = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                    static_cast<int>(bytes.size()), wide, 4);
    if (got <= 0 && bytes.size() == 2) {  // the pairs that only GB18030 gives characters
        got =
            ::MultiByteToWideChar(kGb18030CodePage, MB_ERR_INVALID_CHARS, bytes.data(), 2, wide, 4);
    }
    std::string out;
    for (int i = 0; i < got; ++i) {
        char32_t point = static_cast<char32_t>(wide[i]);
        if (point >= 0xD800 && point < 0xDC00 && i + 1 < got) {
            point =
                0x10000 + ((point - 0xD800) << 10) + (static_cast<char32_t>(wide[++i]) - 0xDC00);
        }
        appendUtf8(out, point);
    }
    return out;
}

// The length of the GB18030 sequence that starts `gbk` by its bytes' ranges, 0 when none
// does.
std::size_t gbSequenceLength(std::string_view gbk) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(gbk[i]); };
    if (at(0) < 0x80) {
        return 1;
    }
    if (at(0) == 0x80 || at(0) == 0xFF || gbk.size() < 2) {
        return 0;
    }
    if ((at(1) >= 0x40 && at(1) <= 0x7E) || (at(1) >= 0x80 && at(1) <= 0xFE)) {
        return 2;
    }
    if (at(1) >= 0x30 && at(1) <= 0x39 && gbk.size() >= 4 && at(2) >= 0x81 && at(2) <= 0xFE &&
        at(3) >= 0x30 && at(3) <= 0x39) {
        return 4;
    }
    return 0;
}

// Encodes character by character: `encode` gives the bytes of one character, "" for one the
// target lacks, which becomes "?" as invalid UTF-8 does.
template <typename Encode>
std::string encodeEach(std::string_view utf8, Encode encode) {
    std::string out;
    out.reserve(utf8.size());
    std::wstring character;
    while (!utf8.empty()) {
        const std::size_t length = utf8SequenceLength(utf8);
        if (length == 0) {
            out += '?';
            utf8.remove_prefix(utf8InvalidLength(utf8));
            continue;
        }
        if (length == 1) {
            out += utf8.front();
        } else {
            character.clear();
            const char32_t point = decodeUtf8(utf8, length);
            appendUtf16(character, point);
            const std::string bytes = encode(point, character);
            out += bytes.empty() ? std::string("?") : bytes;
        }
        utf8.remove_prefix(length);
    }
    return out;
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    while (!gbk.empty()) {
        const std::size_t length = gbSequenceLength(gbk);
        if (length == 1) {
            out += gbk.front();
            gbk.remove_prefix(1);
            continue;
        }
        const std::string character =
            length == 0 ? std::string() : decodeCharacter(gbk.substr(0, length));
        if (character.empty()) {
            // GB18030 gave up the single byte 0x80 that code page 936 reads as the euro sign.
            out += static_cast<unsigned char>(gbk.front()) == 0x80 ? kEuroUtf8 : kReplacementUtf8;
            gbk.remove_prefix(1);
            continue;
        }
        out += character;
        gbk.remove_prefix(length);
    }
    return out;
}

std::string utf8ToGbk(std::string_view utf8) {
    return encodeEach(utf8, [](char32_t point, const std::wstring& character) {
        if (point == 0x20AC) {
            return std::string("\x80");
        }
        std::string bytes = encodeCharacter(kGbkCodePage, character);
        if (bytes.empty()) {
            // The pairs GB18030 gives characters that code page 936 leaves out.
            bytes = encodeCharacter(kGb18030CodePage, character);
            if (bytes.size() != 2) {
                bytes.clear();
            }
        }
        return bytes;
    });
}

std::string utf8ToGb18030(std::string_view utf8) {
    return encodeEach(utf8, [](char32_t, const std::wstring& character) {
        std::string bytes = encodeCharacter(kGb18030CodePage, character);
        return bytes.empty() ? encodeCharacter(kGbkCodePage, character) : bytes;
    });
}

std::string utf8ToUtf16le(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    std::wstring units;
    while (!utf8.empty()) {
        const std::size_t length = utf8SequenceLength(utf8);
        units.clear();
        appendUtf16(units, length == 0 ? char32_t{0xFFFD} : decodeUtf8(utf8, length));
        for (wchar_t unit : units) {
            out += static_cast<char>(unit & 0xFF);
            out += static_cast<char>((unit >> 8) & 0xFF);
        }
        utf8.remove_prefix(length == 0 ? utf8InvalidLength(utf8) : length);
    }
    return out;
}

std::string utf16leToUtf8(std::string_view utf16le) {
    std::string out;
    out.reserve(utf16le.size() * 3 / 2);
    const auto unitAt = [&](std::size_t at) {
        return static_cast<char32_t>(static_cast<unsigned char>(utf16le[at]) |
                                     (static_cast<unsigned char>(utf16le[at + 1]) << 8));
    };
    std::size_t at = 0;
    while (at < utf16le.size()) {
        if (at + 1 >= utf16le.size()) {
            out += kReplacementUtf8;
            break;
        }
        const char32_t unit = unitAt(at);
        if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < utf16le.size() &&
            unitAt(at + 2) >= 0xDC00 && unitAt(at + 2) < 0xE000) {
            appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (unitAt(at + 2) - 0xDC00));
            at += 4;
            continue;
        }
        if (unit >= 0xD800 && unit < 0xE000) {
            out += kReplacementUtf8;
        } else {
            appendUtf8(out, unit);
        }
        at += 2;
    }
    return out;
}

#else

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kReplacementUtf16le = "\xFD\xFF";
constexpr std::string_view kEuroUtf8 = "\xE2\x82\xAC";
constexpr std::size_t kEncoderChunk = 256;

// What iconv_open gives when it cannot convert, as its interface defines it.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)

enum class Direction { GbkToUtf8, Utf8ToGbk, Utf8ToGb18030, Utf8ToUtf16le, Utf16leToUtf8, Count };

// iconv descriptors carry conversion state and must not be shared between threads, and
// opening one per call costs more than converting a small text. Each thread keeps its own
// set, opened on first use.
class ConverterSet {
public:
    ConverterSet() {
        for (auto& cd : m_handles) {
            cd = kNoConverter;
        }
    }
    ~ConverterSet() {
        for (auto cd : m_handles) {
            if (cd != kNoConverter) {
                iconv_close(cd);
            }
        }
    }
    ConverterSet(const ConverterSet&) = delete;
    ConverterSet& operator=(const ConverterSet&) = delete;

    iconv_t get(Direction direction) {
        iconv_t& cd = m_handles[static_cast<int>(direction)];
        if (cd == kNoConverter) {
            cd = open(direction);
        } else {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
        }
        return cd;
    }

private:
    static iconv_t open(Direction direction) {
        switch (direction) {
            case Direction::GbkToUtf8:
                // GB18030 is a superset of GBK: every GBK pair decodes, user-defined
                // areas included.
                return iconv_open("UTF-8", "GB18030");
            case Direction::Utf8ToGbk:
                return iconv_open("GBK", "UTF-8");
            case Direction::Utf8ToGb18030:
                return iconv_open("GB18030", "UTF-8");
            case Direction::Utf8ToUtf16le:
                return iconv_open("UTF-16LE", "UTF-8");
            case Direction::Utf16leToUtf8:
                return iconv_open("UTF-8", "UTF-16LE");
            case Direction::Count:
                break;
        }
        return kNoConverter;
    }

    iconv_t m_handles[static_cast<int>(Direction::Count)];
};

iconv_t converter(Direction direction) {
    thread_local ConverterSet set;
    return set.get(direction);
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

struct Substitute {
    std::size_t skip;    // input bytes consumed by the substitute
    std::string output;  // what stands for them
};

// Runs iconv over the whole input. Where iconv stops at a sequence it cannot convert,
// `onInvalid` (given the rest of the input) says what to write and how far to skip, so one
// bad character never costs the rest of the text.
//
// `chunk` caps how much input one iconv call sees (0: no cap), cut at a UTF-8 character
// boundary. glibc converts UTF-8 to GBK in two steps, and when the second step meets a
// character GBK lacks it re-runs the first over everything it had buffered; on a text full
// of such characters uncapped calls cost time in proportion to the text per character.
template <typename OnInvalid>
std::string convert(Direction direction, std::string_view in, std::size_t expectedSize,
                    std::size_t chunk, OnInvalid onInvalid) {
    std::string out;
    if (in.empty()) {
        return out;
    }
    iconv_t cd = converter(direction);
    if (cd == kNoConverter) {
        return out;
    }
    out.resize(expectedSize + 16);
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    std::size_t used = 0;
    while (inLeft > 0) {
        std::size_t feed = inLeft;
        if (chunk != 0 && feed > chunk) {
            feed = chunk;
            for (int back = 0; back < 3 && isContinuationByte(inPtr[feed]); ++back) {
                --feed;
            }
        }
        std::size_t feedLeft = feed;
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t result = iconv(cd, &inPtr, &feedLeft, &outPtr, &outLeft);
        inLeft -= feed - feedLeft;
        used = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        if (errno != EILSEQ && errno != EINVAL) {
            break;
        }
        const Substitute substitute = onInvalid(std::string_view(inPtr, inLeft));
        if (out.size() - used < substitute.output.size()) {
            out.resize(out.size() * 2 + substitute.output.size());
        }
        std::memcpy(out.data() + used, substitute.output.data(), substitute.output.size());
        used += substitute.output.size();
        const std::size_t skip = substitute.skip < inLeft ? substitute.skip : inLeft;
        inPtr += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

// Skips a whole character when the bytes form one (a character the target lacks), else
// the bad sequence as one unit.
std::size_t utf8Skip(std::string_view rest) {
    const std::size_t length = utf8SequenceLength(rest);
    return length == 0 ? utf8InvalidLength(rest) : length;
}

// glibc's GBK table leaves out the user-defined areas (A140-A7A0, AAA1-AFFE, F8A1-FEFE),
// which the decoder reads as private-use characters, and a few pairs that GB18030 gives
// proper characters. GB18030 writes all of them back as the same two bytes, so a page's
// text survives a round trip; anything GB18030 needs four bytes for is not GBK.
std::string userDefinedGbk(std::string_view character) {
    iconv_t cd = converter(Direction::Utf8ToGb18030);
    if (cd == kNoConverter) {
        return {};
    }
    char buffer[8];
    char* inPtr = const_cast<char*>(character.data());
    std::size_t inLeft = character.size();
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        sizeof buffer - outLeft != 2 || static_cast<unsigned char>(buffer[0]) < 0x81) {
        return {};
    }
    return std::string(buffer, 2);
}

}  // namespace

std::string gbkToUtf8(std::string_view gbk) {
    return convert(Direction::GbkToUtf8, gbk, gbk.size() * 3 / 2, 0, [](std::string_view rest) {
        // GB18030 gave up the single byte 0x80 that code page 936 reads as the euro sign.
        if (static_cast<unsigned char>(rest.front()) == 0x80) {
            return Substitute{1, std::string(kEuroUtf8)};
        }
        return Substitute{1, std::string(kReplacementUtf8)};
    });
}

std::string utf8ToGbk(std::string_view utf8) {
    return convert(Direction::Utf8ToGbk, utf8, utf8.size(), kEncoderChunk,
                   [](std::string_view rest) {
                       const std::size_t length = utf8SequenceLength(rest);
                       if (length > 0) {
                           std::string pair = userDefinedGbk(rest.substr(0, length));
                           if (!pair.empty()) {
                               return Substitute{length, std::move(pair)};
                           }
                       }
                       return Substitute{utf8Skip(rest), "?"};
                   });
}

std::string utf8ToGb18030(std::string_view utf8) {
    return convert(Direction::Utf8ToGb18030, utf8, utf8.size(), kEncoderChunk,
                   [](std::string_view rest) {
                       return Substitute{utf8Skip(rest), "?"};
                   });
}

std::string utf8ToUtf16le(std::string_view utf8) {
    return convert(Direction::Utf8ToUtf16le, utf8, utf8.size() * 2, 0, [](std::string_view rest) {
        return Substitute{utf8Skip(rest), std::string(kReplacementUtf16le)};
    });
}

std::string utf16leToUtf8(std::string_view utf16le) {
    return convert(Direction::Utf16leToUtf8, utf16le, utf16le.size() * 3 / 2, 0,
                   [](std::string_view) {
                       return Substitute{2, std::string(kReplacementUtf8)};
                   });
}

#endif

}  // namespace quobix
