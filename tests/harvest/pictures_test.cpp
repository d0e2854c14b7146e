// What a picture is and what it is called: type detection, bad content, the digest names,
// the description folder's name and the swap of main pictures 1 and 3.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "harvest/pictures/picture_content.h"
#include "harvest/pictures/picture_names.h"
#include "harvest/pictures/pictures.h"
#include "text/md5.h"

namespace quobix {
namespace {

using namespace std::string_literals;

TEST(PictureTypeTest, FirstBytesDecideTheType) {
    struct Case {
        std::string bytes;
        std::string type;
    };
    const Case cases[] = {
        {"\xFF\xD8\xFF\xE0\x00\x10JFIF\x00"s, "jpg"},
        {"\x89PNG\r\n\x1A\n\x00\x00"s, "png"},
        {"GIF89a\x01\x00\x01\x00"s, "gif"},
        {"GIF87a\x10\x00\x10\x00"s, "gif"},
        {"BM\x36\x00\x00\x00"s, "bmp"},
        // 0x0A renders as "A": the "0A" rule of PCX files never matches.
        {"\x0A\x05\x01\x08"s, "A518.JPG"},
        {"II*\x00\x08\x00\x00\x00"s, "tiff"},
        {"MM\x00*"s, "tiff"},
        {"FORM\x00\x00\x01\x00ILBM"s, "iff"},
        // An icon header renders unpadded as 00 00 1 00 1 00 20 20.
        {"\x00\x00\x01\x00\x01\x00\x20\x20\x10\x00"s, "ico"},
        // A real cursor header (00 00 02 00 ...) renders as "00002001..." and matches nothing.
        {"\x00\x00\x02\x00\x01\x00\x20\x20\x00\x00"s, "0000200100.JPG"},
        {"RIFF\x24\x08\x00\x00WEBPVP8 "s, "webp"},
        {"RIFF\x24\x08\x00\x00WAVEfmt "s, "ani"},
        {"RIFF\x24\x08"s, "ani"},
        {"<html><body>hello</body></html>", "3C68746D6C.JPG"},
        {"\x01\x02"s, "12.JPG"},
        {"", ".JPG"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pictureType(c.bytes), c.type) << pictureSignature(c.bytes);
    }
    EXPECT_EQ(pictureSignature("\x0A\x01\xD8\x00\xFF"s), "A1D800FF");
}

TEST(PictureContentTest, BadContentIsEmptyThePlaceholderOrAnErrorPage) {
    EXPECT_EQ(kPlaceholderGif.size(), 49U);
    EXPECT_TRUE(isBadPictureContent(""));
    EXPECT_TRUE(isBadPictureContent(kPlaceholderGif));
    EXPECT_TRUE(isBadPictureContent("<html><h1>404 Not Found</h1></html>"));
    // The placeholder with one byte more is a picture; "404" after the first zero byte is
    // picture data, not an error text.
    EXPECT_FALSE(isBadPictureContent(std::string(kPlaceholderGif) + "\x00"s));
    EXPECT_FALSE(isBadPictureContent("\x89PNG\r\n\x1A\n\x00 404"s));
    EXPECT_FALSE(isBadPictureContent("<html>moved</html>"));
}

TEST(PictureNamesTest, DigestNamesTakeTheClockAndNeverRepeatWithinAnItem) {
    const auto moment =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(1'500'000'000'123));
    std::int64_t last = 0;
    const std::string first = itemDigestName("红色T恤", "6001", last, moment);
    const std::int64_t stamp = last;
    EXPECT_EQ(first, md5HexOfText(std::to_string(stamp) + "红色T恤6001"));
    EXPECT_EQ(stamp % 1000, 123);
    // Same millisecond, then a clock that went back: the next milliseconds instead.
    EXPECT_EQ(itemDigestName("红色T恤", "6001", last, moment),
              md5HexOfText(std::to_string(stamp + 1) + "红色T恤6001"));
    EXPECT_EQ(itemDigestName("红色T恤", "6001", last, moment - std::chrono::seconds(5)),
              md5HexOfText(std::to_string(stamp + 2) + "红色T恤6001"));
    EXPECT_EQ(itemDigestName("红色T恤", "6001", last, moment + std::chrono::seconds(1)),
              md5HexOfText(std::to_string(stamp + 1000) + "红色T恤6001"));
}

TEST(PictureNamesTest, DescriptionPicturesAreNamedByTheirAddress) {
    const std::string address = "http://img.example/a.jpg?x=1&amp;y=2";
    EXPECT_EQ(shortDigest(address), md5HexOfText(address).substr(8, 16));
    EXPECT_EQ(descriptionPictureName(address, "png"), shortDigest(address) + ".png");
}

TEST(PictureNamesTest, DescriptionFolderNameDropsWhatFileSystemsRefuse) {
    EXPECT_EQ(descriptionFolderName("A/B: c.d", "6001"), "ABcd");
    EXPECT_EQ(descriptionFolderName("纯棉\\T恤*?\"<>|%\t..", "6001"), "纯棉T恤");
    // Nothing left: the offer id when it is a number, else a fixed name.
    EXPECT_EQ(descriptionFolderName("./..", "6001"), "6001");
    EXPECT_EQ(descriptionFolderName("", "../x"), "description");
    EXPECT_EQ(descriptionFolderName("a\0b"s, "1"), "ab");
    // Cut between characters: 100 three-byte characters leave 85 (255 bytes).
    std::string longTitle;
    for (int i = 0; i < 100; ++i) {
        longTitle += "衣";
    }
    const std::string cut = descriptionFolderName(longTitle, "1");
    EXPECT_EQ(cut.size(), 255U);
    EXPECT_EQ(cut, longTitle.substr(0, 255));
}

TEST(PictureNamesTest, SwapExchangesTheFirstAndThirdMainPicture) {
    EXPECT_EQ(swapMainPictures1And3("c:1:2:|;b:1:1:|;a:1:0:|;k:2:0:红|;"),
              "c:1:0:|;b:1:1:|;a:1:2:|;k:2:0:红|;");
    EXPECT_EQ(swapMainPictures1And3("b:1:1:|;a:1:0:|;"), "b:1:1:|;a:1:0:|;");
    EXPECT_EQ(swapMainPictures1And3(""), "");
}

}  // namespace
}  // namespace quobix
