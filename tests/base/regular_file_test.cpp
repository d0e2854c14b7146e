/*
 * Checks a reader that accepts regular files only and has a size limit. A table sets one name of
 * each kind against the expected failure, with the bytes compared where reading succeeds. The call
 * must come back for a pipe or an endless device as well, so a mistake here may show as a hanging
 * test and not as a failed check.
 */
#include "base/regular_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

TEST(ReadRegularFile, ReadsFilesAndRefusesEverythingElseWithoutWaiting) {
    test::TempFolder folder;
    // Five bytes with a NUL and a CR LF pair, the length given explicitly so that the literal does
    // not end at the NUL.
    test::writeBytes(folder / "file.txt", std::string("a\0b\r\n", 5));
    fs::create_directories(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);  // no writer: opening must not wait
    fs::create_symlink(folder / "file.txt", folder / "link");
    // Three links that must fail for different reasons: one leads nowhere, one leads to itself,
    // and one leads to an existing pipe, so the type has to be checked on what the link reaches.
    fs::create_symlink(folder / "nothing", folder / "dangling");
    fs::create_symlink(folder / "loop", folder / "loop");
    fs::create_symlink(folder / "pipe", folder / "link to pipe");

    struct Case {
        const char* name;
        LinkPolicy links;
        std::optional<FailureKind> failure;  // none: read
        const char* saying;
    };
    // "link" appears twice with only the policy changed, which shows that the policy alone causes
    // the refusal. "missing" and "dangling" differ in kind: no entry at all against a link without
    // a target.
    const Case cases[] = {
        {"file.txt", LinkPolicy::Follow, std::nullopt, ""},
        {"link", LinkPolicy::Follow, std::nullopt, ""},
        {"link", LinkPolicy::Refuse, FailureKind::Unreadable, "这里不跟随链接"},
        {"missing", LinkPolicy::Follow, FailureKind::Missing, "没有文件"},
        {"folder", LinkPolicy::Follow, FailureKind::Unreadable, "它是文件夹"},
        {"pipe", LinkPolicy::Follow, FailureKind::Unreadable, "不是普通文件"},
        {"link to pipe", LinkPolicy::Follow, FailureKind::Unreadable, "不是普通文件"},
        {"dangling", LinkPolicy::Follow, FailureKind::Unreadable, "指向不存在之处的链接"},
        {"loop", LinkPolicy::Follow, FailureKind::Unreadable, "循环链接"},
    };
    for (const Case& c : cases) {
        // The limit of 100 is far above the five bytes, so size plays no part in these rows.
        const Result<std::string> read = readRegularFile(folder / c.name, 100, c.links);
        if (!c.failure) {
            ASSERT_TRUE(read) << c.name << ": " << read.failure().message;
            EXPECT_EQ(*read, std::string("a\0b\r\n", 5)) << c.name;
            continue;
        }
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.failure().kind, *c.failure) << c.name;
        EXPECT_NE(read.failure().message.find(c.saying), std::string::npos)
            << c.name << ": " << read.failure().message;
        // The name asked for must appear in the message, also when a link led elsewhere.
        EXPECT_NE(read.failure().message.find(c.name), std::string::npos) << c.name;
    }
    // A device is no file either, even one that reads for ever.
    EXPECT_EQ(readRegularFile("/dev/zero").failure().kind, FailureKind::Unreadable);
}

TEST(ReadRegularFile, StopsAtTheSizeCap) {
    test::TempFolder folder;
    test::writeBytes(folder / "file.txt", std::string(100, 'x'));
    // The limit is inclusive: 100 bytes pass with 100 and fail with 99, and the failure returns no
    // shortened text.
    EXPECT_TRUE(readRegularFile(folder / "file.txt", 100));
    const Result<std::string> tooLarge = readRegularFile(folder / "file.txt", 99);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.failure().kind, FailureKind::TooLarge);
}

}  // namespace
}  // namespace quobix
