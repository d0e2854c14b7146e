#include "base/file_lock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

TEST(FileLock, OneHolderAtATimeForEveryPathToTheFile) {
    test::TempFolder folder;
    fs::create_directories(folder / "real");
    test::writeBytes(folder / "real" / "list.txt", "rows");
    fs::create_symlink(folder / "real" / "list.txt", folder / "link.txt");

    Result<FileLock> held = FileLock::acquire(folder / "link.txt", milliseconds(0));
    ASSERT_TRUE(held) << held.failure().message;
    // The lock was taken through the link, yet its file lies beside the real list; that shared
    // place is what makes the other paths collide.
    EXPECT_TRUE(fs::exists(folder / "real" / "list.txt.lock"));
    for (const fs::path& other :
         {folder / "real" / "list.txt", folder / "real" / ".." / "link.txt"}) {
        const Result<FileLock> refused = FileLock::acquire(other, milliseconds(100));
        ASSERT_FALSE(refused) << other;
        EXPECT_EQ(refused.failure().kind, FailureKind::Unwritable);
        EXPECT_NE(refused.failure().message.find("正被另一个命令使用"), std::string::npos);
    }

    held->release();
    EXPECT_FALSE(fs::exists(folder / "real" / "list.txt.lock"));  // nothing left behind
    // The temporary lock is gone again at the end of this statement.
    EXPECT_TRUE(FileLock::acquire(folder / "real" / "list.txt", milliseconds(0)));
}

TEST(FileLock, ALockPathThatCannotHoldALockStopsTheWorkAndSaysWhy) {
    test::TempFolder folder;
    const fs::path list = folder / "list.txt";
    const fs::path lock = folder / "list.txt.lock";
    test::writeBytes(list, "rows");
    test::writeBytes(folder / "elsewhere", "");
    const struct {
        const char* name;
        std::function<void()> make;
        const char* why;
    } cases[] = {
        {"link", [&] { fs::create_symlink(folder / "elsewhere", lock); }, "是一个链接"},
        {"dangling link", [&] { fs::create_symlink(folder / "nothing", lock); }, "是一个链接"},
        {"folder", [&] { fs::create_directory(lock); }, "是一个文件夹"},
        {"pipe", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, "不是普通文件"},
    };
    for (const auto& c : cases) {
        c.make();
        const Result<FileLock> refused = FileLock::acquire(list, milliseconds(0));
        ASSERT_FALSE(refused) << c.name;
        EXPECT_EQ(refused.failure().kind, FailureKind::Invalid) << c.name;
        EXPECT_NE(refused.failure().message.find(lock.string()), std::string::npos) << c.name;
        EXPECT_NE(refused.failure().message.find(c.why), std::string::npos)
            << c.name << ": " << refused.failure().message;
        fs::remove(lock);
    }
    EXPECT_TRUE(fs::exists(folder / "elsewhere"));
    EXPECT_TRUE(FileLock::acquire(list, milliseconds(0)));

    // No lock file can be made where the folder is missing.
    const Result<FileLock> nowhere =
        FileLock::acquire(folder / "gone" / "list.txt", milliseconds(0));
    ASSERT_FALSE(nowhere);
    EXPECT_NE(nowhere.failure().message.find("无法创建或打开"), std::string::npos);
}

TEST(FileLock, AHolderThatDiesLetsGo) {
    test::TempFolder folder;
    const fs::path list = folder / "list.txt";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const Result<FileLock> lock = FileLock::acquire(list, milliseconds(0));
        const char done = lock ? 'y' : 'n';
        // The byte is sent only after the attempt to lock, and the parent's read blocks until it
        // arrives. Without it the parent could try first and take the lock itself.
        static_cast<void>(::write(ready[1], &done, 1));
        ::pause();  // killed while holding the lock
        ::_exit(0);
    }
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ASSERT_EQ(done, 'y');
    EXPECT_FALSE(FileLock::acquire(list, milliseconds(0)));

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The dead holder's lock file is still there, but holds nothing.
    EXPECT_TRUE(fs::exists(folder / "list.txt.lock"));
    // A lock file's mere presence must not count as a held lock, or one killed command would shut
    // out those that follow.
    EXPECT_TRUE(FileLock::acquire(list, milliseconds(0)));
    ::close(ready[0]);
    ::close(ready[1]);
}

}  // namespace
}  // namespace quobix
