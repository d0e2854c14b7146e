#include "text/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "text/strings.h"
#include "text/utf8.h"

namespace quobix {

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

// The length of the GBK (GB18030) character that starts at `at`, as cutGbk reads them.
std::size_t gbkCharacterLength(std::string_view gbk, std::size_t at) {
    const auto lead = static_cast<unsigned char>(gbk[at]);
    if (lead < 0x81 || lead > 0xFE || at + 1 >= gbk.size()) {
        return 1;
    }
    const auto second = static_cast<unsigned char>(gbk[at + 1]);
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

std::string_view cutGbk(std::string_view gbk, std::size_t limit) {
    if (gbk.size() <= limit) {
        return gbk;
    }
    std::size_t end = 0;
    while (end < gbk.size()) {
        const std::size_t next = end + gbkCharacterLength(gbk, end);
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
            if (pos == std::string_view::npos || tag[pos] != '=') {
                continue;
            }
            pos = tag.find_first_not_of(" \t\r\n\"'", pos + 1);
            if (pos == std::string_view::npos) {
                break;
            }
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
            for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
                std::swap(units[i], units[i + 1]);
            }
        }
        std::string text = utf16leToUtf8(units);
        std::replace(text.begin(), text.end(), '\0', ' ');
        return text;
    }
    return pageText(bytes, isMultiByteUtf8(bytes) ? "utf-8" : "");
}

}  // namespace quobix
