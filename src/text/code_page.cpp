// The one place where text crosses into another code page, and the one place that does so
// through the system: iconv on POSIX systems, the conversion functions of Windows (code pages
// 936 and 54936) there. Both give the same bytes for the same text.
#include "text/encoding.h"

#include "text/utf8.h"

#ifdef _WIN32
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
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
constexpr std::string_view kEuroGb18030 = "\xA2\xE3";

// GB18030's four-byte sequences, reckoned here: Wine and Windows before 10 lack code page
// 54936. In the Basic Multilingual Plane they come in runs of code points whose sequences
// follow one another (first code point, index of its sequence, length; in code-point
// order), as glibc's converter gives them (scripts/windows/gb18030_runs.py prints them);
// beyond it the index is the code point's distance from U+10000, counted from 90 30 81 30.
struct FourByteRun {
    char32_t first;
    std::uint32_t index;
    std::uint32_t length;
};
constexpr FourByteRun kFourByteRuns[] = {
    {0x0080, 0, 36},       {0x00A5, 36, 2},      {0x00A9, 38, 7},        {0x00B2, 45, 5},
    {0x00B8, 50, 31},      {0x00D8, 81, 8},      {0x00E2, 89, 6},        {0x00EB, 95, 1},
    {0x00EE, 96, 4},       {0x00F4, 100, 3},     {0x00F8, 103, 1},       {0x00FB, 104, 1},
    {0x00FD, 105, 4},      {0x0102, 109, 17},    {0x0114, 126, 7},       {0x011C, 133, 15},
    {0x012C, 148, 24},     {0x0145, 172, 3},     {0x0149, 175, 4},       {0x014E, 179, 29},
    {0x016C, 208, 98},     {0x01CF, 306, 1},     {0x01D1, 307, 1},       {0x01D3, 308, 1},
    {0x01D5, 309, 1},      {0x01D7, 310, 1},     {0x01D9, 311, 1},       {0x01DB, 312, 1},
    {0x01DD, 313, 28},     {0x01FA, 341, 87},    {0x0252, 428, 15},      {0x0262, 443, 101},
    {0x02C8, 544, 1},      {0x02CC, 545, 13},    {0x02DA, 558, 183},     {0x03A2, 741, 1},
    {0x03AA, 742, 7},      {0x03C2, 749, 1},     {0x03CA, 750, 55},      {0x0402, 805, 14},
    {0x0450, 819, 1},      {0x0452, 820, 6637},  {0x1E40, 7458, 464},    {0x2011, 7922, 2},
    {0x2017, 7924, 1},     {0x201A, 7925, 2},    {0x201E, 7927, 7},      {0x2027, 7934, 9},
    {0x2031, 7943, 1},     {0x2034, 7944, 1},    {0x2036, 7945, 5},      {0x203C, 7950, 112},
    {0x20AD, 8062, 86},    {0x2104, 8148, 1},    {0x2106, 8149, 3},      {0x210A, 8152, 12},
    {0x2117, 8164, 10},    {0x2122, 8174, 62},   {0x216C, 8236, 4},      {0x217A, 8240, 22},
    {0x2194, 8262, 2},     {0x219A, 8264, 110},  {0x2209, 8374, 6},      {0x2210, 8380, 1},
    {0x2212, 8381, 3},     {0x2216, 8384, 4},    {0x221B, 8388, 2},      {0x2221, 8390, 2},
    {0x2224, 8392, 1},     {0x2226, 8393, 1},    {0x222C, 8394, 2},      {0x222F, 8396, 5},
    {0x2238, 8401, 5},     {0x223E, 8406, 10},   {0x2249, 8416, 3},      {0x224D, 8419, 5},
    {0x2253, 8424, 13},    {0x2262, 8437, 2},    {0x2268, 8439, 6},      {0x2270, 8445, 37},
    {0x2296, 8482, 3},     {0x229A, 8485, 11},   {0x22A6, 8496, 25},     {0x22C0, 8521, 82},
    {0x2313, 8603, 333},   {0x246A, 8936, 10},   {0x249C, 8946, 100},    {0x254C, 9046, 4},
    {0x2574, 9050, 13},    {0x2590, 9063, 3},    {0x2596, 9066, 10},     {0x25A2, 9076, 16},
    {0x25B4, 9092, 8},     {0x25BE, 9100, 8},    {0x25C8, 9108, 3},      {0x25CC, 9111, 2},
    {0x25D0, 9113, 18},    {0x25E6, 9131, 31},   {0x2607, 9162, 2},      {0x260A, 9164, 54},
    {0x2641, 9218, 1},     {0x2643, 9219, 2110}, {0x2E82, 11329, 2},     {0x2E85, 11331, 3},
    {0x2E89, 11334, 2},    {0x2E8D, 11336, 10},  {0x2E98, 11346, 15},    {0x2EA8, 11361, 2},
    {0x2EAB, 11363, 3},    {0x2EAF, 11366, 4},   {0x2EB4, 11370, 2},     {0x2EB8, 11372, 3},
    {0x2EBC, 11375, 14},   {0x2ECB, 11389, 293}, {0x2FFC, 11682, 4},     {0x3004, 11686, 1},
    {0x3018, 11687, 5},    {0x301F, 11692, 2},   {0x302A, 11694, 20},    {0x303F, 11714, 2},
    {0x3094, 11716, 7},    {0x309F, 11723, 2},   {0x30F7, 11725, 5},     {0x30FF, 11730, 6},
    {0x312A, 11736, 246},  {0x322A, 11982, 7},   {0x3232, 11989, 113},   {0x32A4, 12102, 234},
    {0x3390, 12336, 12},   {0x339F, 12348, 2},   {0x33A2, 12350, 34},    {0x33C5, 12384, 9},
    {0x33CF, 12393, 2},    {0x33D3, 12395, 2},   {0x33D6, 12397, 113},   {0x3448, 12510, 43},
    {0x3474, 12553, 298},  {0x359F, 12851, 111}, {0x360F, 12962, 11},    {0x361B, 12973, 765},
    {0x3919, 13738, 85},   {0x396F, 13823, 96},  {0x39D1, 13919, 14},    {0x39E0, 13933, 147},
    {0x3A74, 14080, 218},  {0x3B4F, 14298, 287}, {0x3C6F, 14585, 113},   {0x3CE1, 14698, 885},
    {0x4057, 15583, 264},  {0x4160, 15847, 471}, {0x4338, 16318, 116},   {0x43AD, 16434, 4},
    {0x43B2, 16438, 43},   {0x43DE, 16481, 248}, {0x44D7, 16729, 373},   {0x464D, 17102, 20},
    {0x4662, 17122, 193},  {0x4724, 17315, 5},   {0x472A, 17320, 82},    {0x477D, 17402, 16},
    {0x478E, 17418, 441},  {0x4948, 17859, 50},  {0x497B, 17909, 2},     {0x497E, 17911, 4},
    {0x4984, 17915, 1},    {0x4987, 17916, 20},  {0x499C, 17936, 3},     {0x49A0, 17939, 22},
    {0x49B8, 17961, 703},  {0x4C78, 18664, 39},  {0x4CA4, 18703, 111},   {0x4D1A, 18814, 148},
    {0x4DAF, 18962, 81},   {0x9FA6, 19043, 14},  {0x9FBC, 19065, 14404}, {0xE76C, 33469, 1},
    {0xE7C7, 7457, 1},     {0xE7C8, 33470, 1},   {0xE7E7, 33471, 13},    {0xE815, 33484, 1},
    {0xE819, 33485, 5},    {0xE81F, 33490, 7},   {0xE827, 33497, 4},     {0xE82D, 33501, 4},
    {0xE833, 33505, 8},    {0xE83C, 33513, 7},   {0xE844, 33520, 16},    {0xE856, 33536, 14},
    {0xE865, 33550, 4295}, {0xF92D, 37845, 76},  {0xF97A, 37921, 27},    {0xF996, 37948, 81},
    {0xF9E8, 38029, 9},    {0xF9F2, 38038, 26},  {0xFA10, 38064, 1},     {0xFA12, 38065, 1},
    {0xFA15, 38066, 3},    {0xFA19, 38069, 6},   {0xFA22, 38075, 1},     {0xFA25, 38076, 2},
    {0xFA2A, 38078, 998},  {0xFE1A, 39086, 22},  {0xFE32, 39108, 1},     {0xFE45, 39109, 4},
    {0xFE53, 39113, 1},    {0xFE58, 39114, 1},   {0xFE67, 39115, 1},     {0xFE6C, 39116, 149},
    {0xFF5F, 39265, 129},  {0xFFE6, 39394, 26},
};
constexpr std::uint32_t kSupplementaryIndex = 189000;  // 90 30 81 30

std::string fourByteSequence(std::uint32_t index) {
    std::string bytes(4, '\0');
    bytes[3] = static_cast<char>(0x30 + index % 10);
    index /= 10;
    bytes[2] = static_cast<char>(0x81 + index % 126);
    index /= 126;
    bytes[1] = static_cast<char>(0x30 + index % 10);
    bytes[0] = static_cast<char>(0x81 + index / 10);
    return bytes;
}

// The four bytes GB18030 writes `point` as; "" when it has two for it, or none.
std::string fourByteGb18030(char32_t point) {
    if (point >= 0x10000) {
        return point > 0x10FFFF ? std::string()
                                : fourByteSequence(kSupplementaryIndex + point - 0x10000);
    }
    const auto* run =
        std::upper_bound(std::begin(kFourByteRuns), std::end(kFourByteRuns), point,
                         [](char32_t p, const FourByteRun& r) { return p < r.first; });
    if (run == std::begin(kFourByteRuns)) {
        return {};
    }
    --run;
    if (point >= run->first + run->length) {
        return {};
    }
    return fourByteSequence(run->index + (point - run->first));
}

// The code point of a four-byte sequence; 0 when it stands for none.
char32_t fourByteCodePoint(std::string_view bytes) {
    const auto at = [&](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
    };
    const std::uint32_t index =
        (((at(0) - 0x81) * 10 + at(1) - 0x30) * 126 + at(2) - 0x81) * 10 + at(3) - 0x30;
    if (index >= kSupplementaryIndex) {
        const std::uint32_t point = index - kSupplementaryIndex + 0x10000;
        return point > 0x10FFFF ? 0 : point;
    }
    for (const FourByteRun& run : kFourByteRuns) {
        if (index >= run.index && index < run.index + run.length) {
            return run.first + (index - run.index);
        }
    }
    return 0;
}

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
    std::string out;
    if (bytes.size() == 4) {
        if (const char32_t point = fourByteCodePoint(bytes); point != 0) {
            appendUtf8(out, point);
        }
        return out;
    }
    if (bytes == kEuroGb18030) {
        return std::string(kEuroUtf8);
    }
    wchar_t wide[4];
    int got = ::MultiByteToWideChar(kGbkCodePage, MB_ERR_INVALID_CHARS, bytes.data(), 2, wide, 4);
    if (got <= 0) {  // the pairs that only GB18030 gives characters, where the system has it
        got =
            ::MultiByteToWideChar(kGb18030CodePage, MB_ERR_INVALID_CHARS, bytes.data(), 2, wide, 4);
    }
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
    return encodeEach(utf8, [](char32_t point, const std::wstring& character) {
        if (point == 0x20AC) {
            return std::string(kEuroGb18030);
        }
        std::string bytes = fourByteGb18030(point);
        if (bytes.empty()) {
            bytes = encodeCharacter(kGbkCodePage, character);
        }
        return bytes.empty() ? encodeCharacter(kGb18030CodePage, character) : bytes;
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
