#include "text/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quobix {
namespace {

using namespace std::string_literals;

const std::string kReplacement = "\xEF\xBF\xBD";

struct GbkCase {
    const char* name;
    std::string utf8;
    std::string gbk;
};

TEST(Encoding, GbkRoundTrip) {
    const std::vector<GbkCase> cases = {
        {"ascii", "Hello, 1688!", "Hello, 1688!"},
        {"chinese", "中文", "\xD6\xD0\xCE\xC4"},
        // Second GBK bytes that are ASCII letters and brackets.
        {"ascii trail bytes", "癮腫誠癆", "\xB0\x61\xC4\x5B\xD5\x5C\xB0\x41"},
        {"punctuation", "·—“”￥，。", "\xA1\xA4\xA1\xAA\xA1\xB0\xA1\xB1\xA3\xA4\xA3\xAC\xA1\xA3"},
        {"euro sign of code page 936", "€", "\x80"},
        {"full-width space", "\xE3\x80\x80", "\xA1\xA1"},
        // User-defined areas come back as private-use characters and must go out again
        // as the same bytes.
        {"user-defined areas", "\xEE\x80\x80\xEE\x93\x86", "\xAA\xA1\xA1\x40"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8ToGbk(c.utf8), c.gbk);
        EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8);
        EXPECT_EQ(gbkLength(c.utf8), c.gbk.size());
    }
}

TEST(Encoding, GbkDecoderKeepsGoingPastBadBytes) {
    // A lead byte followed by a space, a lone 0xFF and a lead byte cut off at the end: each
    // bad byte becomes one U+FFFD and everything around it survives.
    EXPECT_EQ(gbkToUtf8("\xA1 x\xFF\xD6\xD0"
                        "a\xB0"s),
              kReplacement + " x" + kReplacement + "中a" + kReplacement);
    // Four-byte GB18030 sequences decode too.
    EXPECT_EQ(gbkToUtf8("\x81\x30\x81\x30"s), "\xC2\x80");
}

TEST(Encoding, GbkEncoderWritesQuestionMarkForWhatGbkLacks) {
    EXPECT_EQ(utf8ToGbk("a😀b中"), "a?b\xD6\xD0");
    EXPECT_EQ(utf8ToGbk("x\xFFy"s), "x?y");  // invalid UTF-8 byte
    EXPECT_EQ(utf8ToGbk("\xE4\xB8"
                        "a"s),
              "?a");  // a character cut short is one "?"
    EXPECT_EQ(gbkLength("ab中😀"), 5u);
}

TEST(Encoding, CutGbkEndsOnACharacterBoundary) {
    struct Case {
        const char* name;
        std::string gbk;
        std::size_t limit;
        std::string expected;
    };
    const std::string zhongWen = "\xD6\xD0\xCE\xC4";  // 中文
    const std::string fourByte = "\x81\x30\x81\x30";  // U+0080 in GB18030
    const std::vector<Case> cases = {
        {"within the limit nothing is cut", "abc", 3, "abc"},
        {"within the limit even half a character stays", "a\xD6"s, 5, "a\xD6"},
        {"ascii is cut at the limit", "abcdef", 4, "abcd"},
        {"nothing fits", "abc", 0, ""},
        {"a pair ending at the limit stays", "a" + zhongWen, 3, "a\xD6\xD0"},
        {"a pair across the limit goes whole", "a" + zhongWen, 4, "a\xD6\xD0"},
        {"a pair across the limit at the start", zhongWen, 1, ""},
        // Read from the start: 0xD0 and 0xCE could open a pair, but here they do not.
        {"pairs are counted from the first byte", "\xD6\xD0\xCE\xC4\xD6\xD0", 5, zhongWen},
        {"a pair's ascii second byte is part of it", "\xB0\x61\xC4\x5B", 3, "\xB0\x61"},
        {"a four-byte sequence ending at the limit stays", "a" + fourByte + "b", 5, "a" + fourByte},
        {"a four-byte sequence across the limit by one", "a" + fourByte + "b", 4, "a"},
        {"a four-byte sequence across the limit by three", "a" + fourByte + "b", 2, "a"},
        {"bytes that open nothing stand alone", "\x80\xFF\x80\xFF"s, 3, "\x80\xFF\x80"},
        {"a lead byte at the very end stands alone", "ab\xD6"s, 2, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cutGbk(c.gbk, c.limit), c.expected);
    }
}

TEST(Encoding, OutputLargerThanFirstGuess) {
    // 100,000 undecodable bytes grow to three times their size.
    const std::string bad(100000, '\xFF');
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        expected += kReplacement;
    }
    EXPECT_EQ(gbkToUtf8(bad), expected);
}

TEST(Encoding, Utf16le) {
    const std::string utf8 = "A中😀";
    const std::string utf16 = "A\0\x2D\x4E\x3D\xD8\x00\xDE"s;
    EXPECT_EQ(utf8ToUtf16le(utf8), utf16);
    EXPECT_EQ(utf16leToUtf8(utf16), utf8);
    EXPECT_EQ(utf8ToUtf16le("a\xFF"s), "a\0\xFD\xFF"s);
    // A lone surrogate and an odd trailing byte.
    EXPECT_EQ(utf16leToUtf8("\x00\xD8"
                            "a\0"
                            "b"s),
              kReplacement + "a" + kReplacement);
}

TEST(Encoding, PageText) {
    struct Case {
        const char* name;
        std::string body;
        std::string charset;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"zero bytes become spaces", "a\0b\0\0\xD6\xD0"s, "", "a b  中"},
        {"declared gbk", "\xD6\xD0"s, "GBK", "中"},
        {"declared gb2312", "\xD6\xD0"s, "gb2312", "中"},
        {"unknown charset reads as gbk", "\xD6\xD0"s, "iso-8859-1", "中"},
        {"declared utf-8", "中\0文"s, "UTF-8", "中 文"},
        {"declared utf8", "中"s, "utf8", "中"},
        {"broken utf-8 is repaired", "a\xE4\xB8\xFF"s, "utf-8", "a" + kReplacement + kReplacement},
        // Without a charset in the answer, the page's own meta tag decides.
        {"meta charset", "<meta charset=\"utf-8\">中"s, "", "<meta charset=\"utf-8\">中"},
        {"meta charset unquoted, any case", "<META CHARSET=UTF-8 />中"s, "",
         "<META CHARSET=UTF-8 />中"},
        {"meta http-equiv",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">中"s, "",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">中"},
        {"meta gbk", "<meta charset=\"gbk\">\xD6\xD0"s, "", "<meta charset=\"gbk\">中"},
        {"meta declaring utf-8 over bad bytes", "<meta charset=utf-8>\xD6\xD0"s, "",
         "<meta charset=utf-8>" + kReplacement + kReplacement},
        {"the answer's charset wins over the meta tag", "<meta charset=utf-8>\xD6\xD0"s, "gbk",
         "<meta charset=utf-8>中"},
        {"charset outside a meta tag", "<p>charset=utf-8</p>\xD6\xD0"s, "",
         "<p>charset=utf-8</p>中"},
        {"meta tag past the scanned start",
         std::string(kCharsetScanBytes, ' ') + "<meta charset=utf-8>\xD6\xD0", "",
         std::string(kCharsetScanBytes, ' ') + "<meta charset=utf-8>中"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pageText(c.body, c.charset), c.expected);
    }
}

TEST(Encoding, SavedPagesAreDecodedByTheirBytesBeforeTheirMeta) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string expected;
    };
    const std::string gbkMeta = "<meta charset=\"gbk\"/>";
    const std::string utf8Meta = "<meta charset=\"utf-8\">";
    const std::vector<Case> cases = {
        {"utf-8 bytes under a gbk meta", gbkMeta + "中文", gbkMeta + "中文"},
        {"gbk bytes under a gbk meta", gbkMeta + "\xD6\xD0\xCE\xC4", gbkMeta + "中文"},
        {"gbk bytes without a meta", "\xD6\xD0\xCE\xC4"s, "中文"},
        {"utf-8 bytes without a meta", "中文"s, "中文"},
        // GB18030 four-byte characters are no UTF-8.
        {"gb18030 bytes without a meta", "\x81\x30\x81\x30"s, "\xC2\x80"},
        // Bytes that are not UTF-8 leave it to the meta, which may still say utf-8.
        {"gbk bytes under a utf-8 meta", utf8Meta + "\xD6\xD0",
         utf8Meta + kReplacement + kReplacement},
        {"ascii under a utf-8 meta", utf8Meta + "abc", utf8Meta + "abc"},
        {"utf-8 mark over a gbk meta", "\xEF\xBB\xBF" + gbkMeta + "中", gbkMeta + "中"},
        {"utf-8 mark over bad bytes",
         "\xEF\xBB\xBF"
         "a\xD6\xD0"s,
         "a" + kReplacement + kReplacement},
        {"utf-16le mark",
         "\xFF\xFE"
         "<\0p\0>\0\x2D\x4E\0\0"s,
         "<p>中 "},
        {"utf-16be mark",
         "\xFE\xFF"
         "\0<\0p\0>\x4E\x2D"s,
         "<p>中"},
        {"zero bytes in utf-8", "中\0文"s, "中 文"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(savedPageText(c.bytes), c.expected);
    }
}

TEST(Encoding, ConcurrentConversionsDoNotInterfere) {
    // Each thread converts a text with bad bytes in it; shared conversion state would mix
    // results between threads.
    std::string page;
    for (int i = 0; i < 2000; ++i) {
        page += "\xD6\xD0\xCE\xC4 offer \xB0\x61\xFF";
    }
    const std::string expected = gbkToUtf8(page);
    const std::string expectedGbk = utf8ToGbk(expected);
    std::vector<std::thread> threads;
    std::vector<int> failures(5, 0);
    for (std::size_t t = 0; t < failures.size(); ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                const std::string text = gbkToUtf8(page);
                if (text != expected || utf8ToGbk(text) != expectedGbk) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, std::vector<int>(5, 0));
}

}  // namespace
}  // namespace quobix
