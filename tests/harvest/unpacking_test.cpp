/*
 * Feeds gzip and zip bytes, built in memory, to gunzip and zipMember and checks that each call
 * gives the whole unpacked text or a false result. Both take a cap on the unpacked size, and
 * output that just reaches the cap still passes.
 */
#include "harvest/taobao/unpacking.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_marketplace.h"
#include "support/taobao_services.h"

namespace quobix {
namespace {

TEST(Gunzip, WholeMembersOnlyAndNeverBeyondTheCap) {
    const std::string text(20000, 'x');  // several steps of output
    const std::string packed = test::gzipBytes(text);
    EXPECT_EQ(gunzip(packed, 20000), text);
    EXPECT_EQ(gunzip(test::gzipBytes(""), 0), "");

    EXPECT_FALSE(gunzip(packed, 19999)) << "one byte beyond the cap";
    // A gzip member ends in 8 bytes of checksum and length, so cutting 9 also takes the last byte
    // of the deflated data.
    EXPECT_FALSE(gunzip(packed.substr(0, packed.size() - 9), 20000)) << "cut short";
    EXPECT_FALSE(gunzip(text, 20000)) << "not gzip";
    EXPECT_FALSE(gunzip("", 20000));

    // A bomb: 16 MB of zeros in some 16 kB stops at the cap.
    const std::string bomb = test::gzipBytes(std::string(16u << 20, '\0'));
    ASSERT_LT(bomb.size(), 1u << 17);
    EXPECT_FALSE(gunzip(bomb, 1u << 20));
}

TEST(ZipMember, OnlyTheNamedPlainMember) {
    const std::string archive = test::zipArchive({
        {"../50012.txt", "escape"},
        {"/tmp/50012.txt", "absolute"},
        {"dir/50012.txt", "nested"},
        {"50012.TXT", "other case"},
        {"50012.txt", "the list"},
        {"50013.txt", "/etc/passwd", true},
    });
    // A match by base name or without regard to case would return the text of an earlier member.
    EXPECT_EQ(zipMember(archive, "50012.txt", 100), "the list");
    EXPECT_FALSE(zipMember(archive, "50013.txt", 100)) << "a symbolic link";
    EXPECT_FALSE(zipMember(archive, "50014.txt", 100)) << "no such member";
    // "the list" has 8 bytes, one more than this cap.
    EXPECT_FALSE(zipMember(archive, "50012.txt", 7)) << "beyond the cap";
    EXPECT_FALSE(zipMember("PK\x03\x04 not an archive", "50012.txt", 100));
    EXPECT_FALSE(zipMember("", "50012.txt", 100));

    std::string damaged = test::zipArchive({{"50012.txt", std::string(4000, 'a')}});
    // find stops at the name in the local header, which stands before the data; the central
    // directory repeats it after them.
    damaged[damaged.find("50012.txt") + 20] ^= 0x55;  // inside the deflated data
    EXPECT_FALSE(zipMember(damaged, "50012.txt", 10000));
}

}  // namespace
}  // namespace quobix
