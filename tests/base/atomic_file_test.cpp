#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

mode_t modeOf(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}

TEST(ReplaceFileContents, FileModeUnderEveryUmask) {
    struct Case {
        FileMode mode;
        mode_t umask;
        mode_t expected;
    };
    const Case cases[] = {
        {FileMode::Shared, 0, 0666},       {FileMode::Shared, 022, 0644},
        {FileMode::Shared, 077, 0600},     {FileMode::OwnerOnly, 0, 0600},
        {FileMode::OwnerOnly, 022, 0600},  {FileMode::OwnerOnly, 077, 0600},
        {FileMode::OwnerOnly, 0277, 0600},  // even a umask that takes the owner's own rights
    };
    for (const Case& c : cases) {
        test::TempFolder folder;
        const fs::path target = folder / "file.txt";
        // An existing file with wide rights is replaced, not reused.
        test::writeBytes(target, "old");
        ::chmod(target.c_str(), 0666);

        std::string error = "stale";
        {
            ScopedUmask umask(c.umask);
            ASSERT_TRUE(replaceFileContents(target, "new", &error, c.mode)) << error;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(modeOf(target), c.expected)
            << "umask " << std::oct << c.umask << (c.mode == FileMode::OwnerOnly ? " owner" : "");
        EXPECT_EQ(test::readBytes(target), "new");
        // Nothing but the file itself is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  1);
    }
}

TEST(ReplaceFileContents, RemovesTheTemporariesOfInterruptedWritesOnly) {
    test::TempFolder folder;
    const fs::path target = folder / "aliT1.csv";
    const auto aged = [](const fs::path& file, std::chrono::minutes age) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - age);
    };
    struct Case {
        const char* name;
        std::chrono::minutes age;
        bool removed;
    };
    const Case cases[] = {
        {"aliT1.csv.part-123", kStaleTemporaryAge + std::chrono::minutes(1), true},
        {"aliT1.csv.part-4294967295", std::chrono::minutes(600), true},
        // Another writer's, still at work.
        {"aliT1.csv.part-77", std::chrono::minutes(0), false},
        // Not ours, or not this target's.
        {"aliT1.csv.part-12x", std::chrono::minutes(600), false},
        {"aliT1.csv.part-", std::chrono::minutes(600), false},
        {"aliT2.csv.part-5", std::chrono::minutes(600), false},
        {"aliT1.csv.partial", std::chrono::minutes(600), false},
        {"xaliT1.csv.part-5", std::chrono::minutes(600), false},
    };
    for (const Case& c : cases) {
        test::writeBytes(folder / c.name, "left over");
        aged(folder / c.name, c.age);
    }

    ASSERT_TRUE(replaceFileContents(target, "package"));

    EXPECT_EQ(test::readBytes(target), "package");
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    }
}

}  // namespace
}  // namespace quobix
