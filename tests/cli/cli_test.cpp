/*
 * Runs quobix-cli as a child process against a fake marketplace and hands its exit code and both
 * output streams to the tests. SetUp makes a folder for the test and an options file that points
 * the offer hosts at the fake; spawn starts a process there, finish waits for it and gathers its
 * output, and run does both. The harvest fixture builds on that folder with a list file, a package
 * path and offer pages that match the list's rows. Two free helpers count substrings and read a
 * file through Python.
 */
#include "cli_test.h"

#include <cstdio>
#include <fstream>

#include "base/process.h"
#include "collect/item_list_file.h"
#include "support/files.h"

namespace quobix::test {

namespace fs = std::filesystem;

// The process id and the test's name make the folder's name, so test programs running side by side
// do not share one. An earlier process may have had the same id, hence the removal first.
void CliTest::SetUp() {
    m_dir = fs::temp_directory_path() /
            ("quobix-cli-" + std::to_string(currentProcessId()) + "-" +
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
    // The overload with an error code keeps a failed removal from throwing out of the teardown.
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
}

ChildProcess CliTest::spawn(const std::vector<std::string>& words) {
    const fs::path output = m_dir / "output";
    fs::create_directories(output);
    // The first child writes 1.out and 1.err, the second 2.out and 2.err, so two children alive at
    // once keep their output apart.
    const std::string name = std::to_string(++m_started);
    return ChildProcess(QUOBIX_CLI_PATH, words, output / (name + ".out"), output / (name + ".err"));
}

ProcessResult CliTest::finish(ChildProcess& process) {
    std::optional<int> exitCode = process.waitForEnd();
    // No value means the process did not end in time. It is killed and waited for again, so that
    // its output is final when read; without an exit code the result says -1, which the tests that
    // kill a run expect.
    if (!exitCode) {
        process.kill();
        exitCode = process.waitForEnd();
        ADD_FAILURE() << "quobix-cli hung";
    }
    return {exitCode.value_or(-1), process.out(), process.err()};
}

ProcessResult CliTest::run(const std::vector<std::string>& words) {
    ChildProcess process = spawn(words);
    return finish(process);
}

void ListHarvestTest::SetUp() {
    CliTest::SetUp();
    m_list = m_dir / "list.txt";
    m_package = m_dir / "out.csv";
}

std::string ListHarvestTest::offerPage(const std::string& title) const {
    return toGbk("<html><head><meta name=\"description\" content=\"。这是" + title +
                 "的详细页面。颜色:红色，。我们还为\" /></head></html>");
}

void ListHarvestTest::writeList(const std::vector<std::string>& ids) {
    std::string text;
    for (const std::string& id : ids) {
        text +=
            "宝贝" + id + "||" + id + "||9.5||https://detail.1688.com/offer/" + id + ".html\r\n";
    }
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // process is started on it.
    std::ofstream(m_list, std::ios::binary) << toGbk(text);
}

void ListHarvestTest::serveOffer(const std::string& id) {
    FakeResponse response;
    response.body = offerPage("宝贝" + id);
    m_market.serve("/offer/" + id + ".html", response);
}

std::vector<std::string> ListHarvestTest::harvestArguments(std::vector<std::string> extra) const {
    // The list path stands at index 2; a test that swaps the list replaces that word.
    std::vector<std::string> words{"harvest",          "--list",    m_list.string(),      "--out",
                                   m_package.string(), "--options", optionsDir().string()};
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
}

std::vector<std::string> ListHarvestTest::listIds() const {
    std::vector<std::string> ids;
    for (const ItemRow& row : parseItemListFile(fileBytes(m_list)).rows) {
        ids.push_back(row.id);
    }
    return ids;
}

std::size_t countOf(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    // The needle must not be empty: the search would then never move on.
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

std::string pythonOutput(const std::string& script, const fs::path& argument,
                         const std::string& context) {
    // The shell gets both parts in single quotes, so neither the script nor the path may contain
    // one.
    const std::string command = "python3 -c '" + script + "' '" + argument.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    EXPECT_EQ(pipe != nullptr ? ::pclose(pipe) : -1, 0) << context << output;
    return output;
}

}  // namespace quobix::test
