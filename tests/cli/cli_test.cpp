#include "cli_test.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "support/files.h"
#include "support/waiting.h"

extern char** environ;

namespace quobix::test {

namespace fs = std::filesystem;

void CliTest::SetUp() {
    m_dir = fs::temp_directory_path() /
            ("quobix-cli-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_dir);
    fs::create_directories(optionsDir());
    std::ofstream ini(optionsDir() / "options.ini", std::ios::binary);
    ini << "[hosts]\r\ndetail=" << m_market.origin() << "\r\nsecurity=sec.1688.com\r\n";
    for (const char* key : {"category_search", "props", "archive", "secondary", "offer", "spu"}) {
        ini << key << "=" << m_market.origin() << "\r\n";
    }
}

void CliTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

pid_t CliTest::spawn(const std::vector<std::string>& words) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (m_dir / "stdout.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (m_dir / "stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> all{QUOBIX_CLI_PATH};
    all.insert(all.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : all) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int error = posix_spawn(&pid, QUOBIX_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0);
    return pid;
}

ProcessResult CliTest::finish(pid_t pid) {
    int status = 0;
    if (!eventually([&] { return ::waitpid(pid, &status, WNOHANG) != 0; })) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ADD_FAILURE() << "quobix-cli hung";
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, fileBytes(m_dir / "stdout.txt"),
            fileBytes(m_dir / "stderr.txt")};
}

}  // namespace quobix::test
