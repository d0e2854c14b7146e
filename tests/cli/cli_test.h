#pragma once
// The command line run as a real process against the fake marketplace: an options folder
// whose settings point the detail host at the fake, and the process's exit code and output.

#include <gtest/gtest.h>

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_marketplace.h"

namespace quobix::test {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path optionsDir() const { return m_dir / "options"; }

    // Starts quobix-cli with these words, its output in files; returns its process id.
    pid_t spawn(const std::vector<std::string>& words);
    // Waits for the process (killing it when it hangs) and reads its output.
    ProcessResult finish(pid_t pid);
    ProcessResult run(const std::vector<std::string>& words) { return finish(spawn(words)); }

    FakeMarketplace m_market;
    std::filesystem::path m_dir;
};

}  // namespace quobix::test
