#pragma once
// The command line run as a real process against the fake marketplace: an options folder
// whose settings point the detail host at the fake, and the process's exit code and output;
// for the harvest suites, an item list file of offers the fake serves and the package path.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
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

    // Starts quobix-cli with these words, its output in files of its own.
    ChildProcess spawn(const std::vector<std::string>& words);
    // Waits for the process (killing it when it hangs) and reads its output.
    ProcessResult finish(ChildProcess& process);
    ProcessResult run(const std::vector<std::string>& words);

    FakeMarketplace m_market;
    std::filesystem::path m_dir;

private:
    int m_started = 0;
};

// A harvest from an item list file into a package, both in the test's folder.
class ListHarvestTest : public CliTest {
protected:
    void SetUp() override;

    // The page every offer served by serveOffer shows, with `title` as its title: a title
    // and a colour, nothing else. A suite may serve richer pages.
    virtual std::string offerPage(const std::string& title) const;

    // The list file holds these offers, named "宝贝<id>", at 9.5, in GBK as the program
    // writes it.
    void writeList(const std::vector<std::string>& ids);
    // The fake serves offerPage("宝贝<id>") as the offer's page.
    void serveOffer(const std::string& id);
    // harvest --list, --out and --options, then `extra`.
    std::vector<std::string> harvestArguments(std::vector<std::string> extra = {}) const;
    // The ids the list file holds now, in order.
    std::vector<std::string> listIds() const;

    std::filesystem::path m_list;
    std::filesystem::path m_package;
};

// How many times `needle` occurs in `text`, without overlaps.
std::size_t countOf(const std::string& text, const std::string& needle);

// What `python3 -c script argument` writes to its standard output; a failed exit fails the
// test, with `context` in the message.
std::string pythonOutput(const std::string& script, const std::filesystem::path& argument,
                         const std::string& context = {});

}  // namespace quobix::test
