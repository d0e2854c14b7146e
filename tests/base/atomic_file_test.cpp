#include "base/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// Sets the umask for a block and restores the old one. The umask belongs to the whole process, so
// files made by other threads in the meantime are affected too.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_previous;
};

// Keeps only the nine permission bits, without the file type. When stat fails, the zeroed struct
// gives 0, which matches no expected mode in the table below.
mode_t modeOf(const fs::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}

// Shared files follow the umask: 0666 with 022 masked out gives 0644. Owner-only files must be
// 0600 regardless. Under 0277 plain creation with 0600 would leave 0400, so that row passes only
// if the mode does not depend on the umask.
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

        {
            // The inner block confines the umask to the write. Left in force, 0277 could make the
            // next round's folder one that its owner cannot write to.
            ScopedUmask umask(c.umask);
            const Status written = replaceFileContents(target, "new", c.mode);
            ASSERT_TRUE(written) << written.failure().message;
        }
        // The old file had 0666, so reusing it, or copying its mode, would show up here in every
        // row that expects something narrower.
        EXPECT_EQ(modeOf(target), c.expected)
            << "umask " << std::oct << c.umask << (c.mode == FileMode::OwnerOnly ? " owner" : "");
        EXPECT_EQ(test::readBytes(target), "new");
        // Nothing but the file itself is left in the folder.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()),
                  1);
    }
}

// Clean-up has to match the exact target name, the ".part-" mark, a suffix of digits and the age.
// Each row that must survive breaks one of these conditions, so a loosened check fails on a row of
// its own.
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
    // The first row lies just one minute past the limit. The second has the largest unsigned
    // 32-bit number as its suffix, so long numbers must be recognised too.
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
        // The age is set after the write, because writing would reset the modification time to
        // now.
        aged(folder / c.name, c.age);
    }

    // A single successful write of the target is what triggers the clean-up; there is no separate
    // call for it.
    ASSERT_TRUE(replaceFileContents(target, "package"));

    EXPECT_EQ(test::readBytes(target), "package");
    for (const Case& c : cases) {
        EXPECT_EQ(fs::exists(folder / c.name), !c.removed) << c.name;
    }
}

// A file under a fresh name is written whole, in a folder made for it, and nothing else in
// the folder is touched.
TEST(WriteFreshFile, WritesTheFileWholeInAFolderItMakes) {
    test::TempFolder folder;
    const fs::path target = folder / "pictures" / "0123abcd.tbi";
    ASSERT_TRUE(writeFreshFile(target, "picture"));
    EXPECT_EQ(test::readBytes(target), "picture");
    const fs::path leftover = folder / "pictures" / "4567ef01.tbi.part-123";
    test::writeBytes(leftover, "a killed write");
    // Twice the stale age, so the file's survival below cannot be put down to its being too young.
    fs::last_write_time(leftover, fs::file_time_type::clock::now() - 2 * kStaleTemporaryAge);

    ASSERT_TRUE(writeFreshFile(folder / "pictures" / "89abcdef.tbi", "another"));

    EXPECT_EQ(test::readBytes(folder / "pictures" / "89abcdef.tbi"), "another");
    EXPECT_TRUE(fs::exists(leftover));
    // The three are the two pictures and the planted leftover; a fourth would be a temporary of
    // the writes themselves.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "pictures"), fs::directory_iterator()),
              3);
}

// A file that holds the bytes already (the picture store's) gives the target its bytes as a
// second name of it; each name is replaced whole after that, leaving the other's bytes as
// they were. Where the link cannot stand for the bytes, the bytes are written.
TEST(WriteFreshFile, TakesTheBytesAsAnotherNameOfAFileThatHoldsThem) {
    test::TempFolder folder;
    const fs::path kept = folder / "store" / "kept.pic";
    ASSERT_TRUE(writeFreshFile(kept, "picture"));
    const fs::path fresh = folder / "pictures" / "0123abcd.jpg";
    const fs::path ofAddress = folder / "pictures" / "desc" / "89abcdef.jpg";
    ASSERT_TRUE(writeFreshFile(fresh, "picture", Durability::Deferred, kept));
    test::writeBytes(ofAddress, "an earlier picture");
    ASSERT_TRUE(replaceFileContentsDeferred(ofAddress, "picture", kept));
    EXPECT_EQ(fs::hard_link_count(kept), 3U);
    EXPECT_TRUE(fs::equivalent(fresh, kept));
    EXPECT_TRUE(fs::equivalent(ofAddress, kept));

    ASSERT_TRUE(replaceFileContents(kept, "a later version"));
    EXPECT_EQ(test::readBytes(fresh), "picture");
    ASSERT_TRUE(replaceFileContentsDeferred(ofAddress, "changed"));
    EXPECT_EQ(test::readBytes(fresh), "picture");
    EXPECT_EQ(fs::hard_link_count(fresh), 1U);

    struct Case {
        const char* name;
        fs::path source;
        Durability durability;
    };
    const Case written[] = {
        {"a source of another size", kept, Durability::Deferred},
        {"no source there", folder / "store" / "gone.pic", Durability::Deferred},
        // A synced write must put its own bytes on disk.
        {"a synced write", fresh, Durability::Synced},
    };
    for (const Case& c : written) {
        const fs::path target = folder / "pictures" / (std::string(c.name) + ".jpg");
        ASSERT_TRUE(writeFreshFile(target, "picture", c.durability, c.source)) << c.name;
        EXPECT_EQ(test::readBytes(target), "picture") << c.name;
        EXPECT_EQ(fs::hard_link_count(target), 1U) << c.name;
    }
}

// A file written in pieces is the pieces' bytes; pieces that cannot all be had leave the
// old file as it was, and nothing beside it, failing as the pieces did.
TEST(ReplaceFileContentsInPieces, WritesEveryPieceOrNothing) {
    test::TempFolder folder;
    const fs::path target = folder / "package.csv";
    const auto piecesOf = [](std::vector<std::string> texts, std::optional<Failure> last) {
        return [texts = std::move(texts), last = std::move(last),
                next = std::size_t{0}]() mutable -> Result<std::optional<std::string_view>> {
            if (next < texts.size()) {
                return std::optional<std::string_view>(texts[next++]);
            }
            if (last) {
                return *last;
            }
            return std::optional<std::string_view>();
        };
    };
    ASSERT_TRUE(
        replaceFileContentsInPieces(target, piecesOf({"head,", "", "row 1,", "row 2"}, {})));
    EXPECT_EQ(test::readBytes(target), "head,row 1,row 2");

    const Status failed = replaceFileContentsInPieces(
        target, piecesOf({"other"}, Failure{FailureKind::Invalid, "记录被改动了"}));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.failure().kind, FailureKind::Invalid);
    EXPECT_EQ(failed.failure().message, "记录被改动了");
    EXPECT_EQ(test::readBytes(target), "head,row 1,row 2");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// Files whose sync is left to the caller are whole at once, and one sync puts a batch of them
// (in two folders, one of them replaced, one gone again) on disk.
TEST(SyncWrittenFiles, PutsABatchOfDeferredWritesOnDisk) {
    test::TempFolder folder;
    const fs::path main = folder / "pictures" / "0123abcd.tbi";
    const fs::path description = folder / "pictures" / "标题" / "0123456789abcdef.jpg";
    const fs::path gone = folder / "pictures" / "4567ef01.tbi";
    ASSERT_TRUE(writeFreshFile(main, "main", Durability::Deferred));
    ASSERT_TRUE(replaceFileContentsDeferred(description, "old"));
    ASSERT_TRUE(replaceFileContentsDeferred(description, "description"));
    ASSERT_TRUE(writeFreshFile(gone, "failed item", Durability::Deferred));
    fs::remove(gone);

    EXPECT_TRUE(syncWrittenFiles({main, description, gone}));
    EXPECT_TRUE(syncWrittenFiles({}));

    EXPECT_EQ(test::readBytes(main), "main");
    EXPECT_EQ(test::readBytes(description), "description");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "pictures" / "标题"),
                            fs::directory_iterator()),
              1);
}

// A process id that no process has: a child that has ended and been reaped.
pid_t deadProcess() {
    // The child leaves through _exit, which skips the test program's exit handlers and buffered
    // output copied by fork. Waiting for it matters as well: until it is reaped, the ended child
    // still occupies its process id.
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return child;
}

// Both leftovers have just been written, so age cannot explain a removal. The names differ only in
// the process id after ".part-", which must decide: an ended process loses its file, and the
// running test process keeps its own.
TEST(ReplaceFileContents, RemovesTheTemporariesOfWritersThatAreGoneWhateverTheirAge) {
    test::TempFolder folder;
    const fs::path target = folder / "list.txt";
    const std::string dead = "list.txt.part-" + std::to_string(deadProcess()) + "-42";
    const std::string live = "list.txt.part-" + std::to_string(::getpid()) + "-42";
    test::writeBytes(folder / dead, "a killed write");
    test::writeBytes(folder / live, "another thread's write, still going");

    ASSERT_TRUE(replaceFileContents(target, "rows"));

    EXPECT_FALSE(fs::exists(folder / dead));
    EXPECT_TRUE(fs::exists(folder / live));
}

TEST(ReplaceFileContents, WritesThroughALinkAndLeavesSpecialFilesAlone) {
    test::TempFolder folder;
    fs::create_directories(folder / "real");
    test::writeBytes(folder / "real" / "out.csv", "old");
    // The link's target is relative and so counts from the link's folder, not from the working
    // directory. The second link points to the first, which makes two steps to the real file.
    fs::create_symlink(fs::path("real") / "out.csv", folder / "relative.csv");
    fs::create_symlink(folder / "relative.csv", folder / "chain.csv");

    for (const char* link : {"relative.csv", "chain.csv"}) {
        // Each link's own name is the content written, so the check below tells which of the two
        // writes reached the real file.
        ASSERT_TRUE(replaceFileContents(folder / link, link));
        EXPECT_TRUE(fs::is_symlink(folder / link)) << link;
        EXPECT_EQ(test::readBytes(folder / "real" / "out.csv"), link);
    }
    // Nothing else was left in either folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 1);
    // The three are the folder "real" and the two links.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 3);

    // A secret is never written where a link points.
    ASSERT_TRUE(replaceFileContents(folder / "relative.csv", "secret", FileMode::OwnerOnly));
    EXPECT_FALSE(fs::is_symlink(folder / "relative.csv"));
    // Still the text of the loop's last round: the owner-only write replaced the link itself and
    // did not touch the file it pointed to.
    EXPECT_EQ(test::readBytes(folder / "real" / "out.csv"), "chain.csv");

    // Opening a pipe for writing normally blocks until a reader appears, so the call has to refuse
    // it without such an open. The link that follows points to itself and can never be resolved.
    ASSERT_EQ(::mkfifo((folder / "pipe.csv").c_str(), 0600), 0);
    fs::create_symlink(folder / "loop.csv", folder / "loop.csv");
    for (const char* name : {"pipe.csv", "loop.csv"}) {
        const Status written = replaceFileContents(folder / name, "bytes");
        ASSERT_FALSE(written) << name;
        EXPECT_EQ(written.failure().kind, FailureKind::Unwritable);
    }
    // The refusal must also leave the pipe in place; renaming a finished temporary over it would
    // have turned it into a regular file.
    EXPECT_EQ(fs::status(folder / "pipe.csv").type(), fs::file_type::fifo);
}

TEST(ReplaceFileContents, AFileThatCannotBeWrittenFailsAsUnwritableAndSaysWhy) {
    test::TempFolder folder;
    fs::create_directories(folder / "folder.csv");
    test::writeBytes(folder / "plain", "a file, not a folder");
    struct Case {
        fs::path target;
        const char* saying;
    };
    // The rows are an empty name, a target that is itself a folder, and a parent that is a regular
    // file, so no folder can be made there. The texts are fragments of the message shown to the
    // user; rewording it means changing them here.
    const Case cases[] = {
        {"", "没有给出文件名"},
        {folder / "folder.csv", "它是文件夹"},
        {folder / "plain" / "inside.csv", "无法创建文件夹"},
    };
    for (const Case& c : cases) {
        const Status written = replaceFileContents(c.target, "bytes");
        ASSERT_FALSE(written) << c.target;
        EXPECT_EQ(written.failure().kind, FailureKind::Unwritable) << c.target;
        EXPECT_NE(written.failure().message.find(c.saying), std::string::npos)
            << written.failure().message;
    }
    EXPECT_EQ(test::readBytes(folder / "plain"), "a file, not a folder");
}

TEST(ReadFileContents, EveryByteOrWhyNot) {
    test::TempFolder folder;
    // The length is given because a plain literal would end at the NUL. The five bytes are "a",
    // NUL, "b", CR and LF, so text-mode translation or C-string handling would show.
    test::writeBytes(folder / "file.bin", std::string("a\0b\r\n", 5));
    fs::create_directories(folder / "folder");
    fs::create_symlink(folder / "nothing", folder / "dangling");

    const Result<std::string> read = readFileContents(folder / "file.bin");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::string("a\0b\r\n", 5));

    // A name that does not exist at all is Missing, while a link that leads nowhere is Unreadable,
    // because something does stand under that name.
    const struct {
        const char* name;
        FailureKind kind;
    } cases[] = {
        {"missing", FailureKind::Missing},
        {"dangling", FailureKind::Unreadable},
        {"folder", FailureKind::Unreadable},
    };
    for (const auto& c : cases) {
        const Result<std::string> failed = readFileContents(folder / c.name);
        ASSERT_FALSE(failed) << c.name;
        EXPECT_EQ(failed.failure().kind, c.kind) << c.name;
        EXPECT_NE(failed.failure().message.find(c.name), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace quobix
