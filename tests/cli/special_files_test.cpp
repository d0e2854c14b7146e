// quobix-cli over files that are not what they should be: pipes, devices and garbage where
// the settings, the cookies, the list or the package go. No command waits on one.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test.h"
#include "session/run_journal.h"
#include "support/fake_marketplace.h"
#include "support/files.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// Puts a named pipe or garbage where the program expects a regular file, runs it as a child
// process, and checks how it ends. The first test goes through a table of inputs: settings,
// cookies and list. The other two put the pipe at the output path and at the run journal. Nobody
// holds the other end of these pipes, so a run that opened one and waited would hang instead of
// returning an exit code. After each run the pipe must still be a pipe and the fake marketplace
// must have seen no request.
class SpecialFilesTest : public test::CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        // The page lies on local disk, so a collect can run to its end and still leave the
        // marketplace's request list empty.
        m_page = m_dir / "page.html";
        std::ofstream(m_page, std::ios::binary)
            << test::readFixture("listing/offers/search_data.html");
    }

    // A collect that needs no request: the offers of a saved listing page.
    std::vector<std::string> collectPage(const fs::path& list) const {
        return {"collect",       "--list",    list.string(),        "--page",
                m_page.string(), "--options", optionsDir().string()};
    }

    fs::path m_page;
};

TEST_F(SpecialFilesTest, NoCommandWaitsOnAPipeOrTrustsGarbage) {
    const fs::path ini = optionsDir() / "options.ini";
    // Read before the loop, because the cases overwrite options.ini or replace it with a pipe; the
    // pipe cases write these bytes back.
    const std::string settings = test::fileBytes(ini);
    const fs::path list = m_dir / "list.txt";
    struct Case {
        const char* name;
        fs::path special;  // made a pipe; none: `garbage` goes to options.ini
        std::string garbage;
        std::vector<std::string> words;
        int exitCode;
        const char* saying;
    };
    // The binary case gives its length explicitly, since a plain C string would end at the first
    // NUL. Its first byte stands in a literal of its own because a hex escape would otherwise take
    // the letter E after it as another digit.
    const std::vector<Case> cases{
        {"settings file a pipe", ini, "", collectPage(list), 7, "不是普通文件"},
        {"settings file of binary garbage",
         {},
         std::string("\x7F"
                     "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0\x10\x10=",
                     28),
         collectPage(list),
         7,
         "不是设置文件"},
        {"settings file with keys under no section",
         {},
         "detail=http://x\r\n",
         collectPage(list),
         7,
         "不是设置文件"},
        {"cookie file a pipe", optionsDir() / "cookies.txt", "", collectPage(list), 0, ""},
        {"list a pipe", list, "", collectPage(list), 3, "不是普通文件"},
        {"harvest list a pipe",
         list,
         "",
         {"harvest", "--list", list.string(), "--out", (m_dir / "out.csv").string(), "--options",
          optionsDir().string()},
         3,
         "不是普通文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever an earlier case left at the list path must not become input to this one.
        fs::remove(list);
        // This open would itself block if options.ini were still a pipe, which is why the pipe is
        // removed at the end of each turn.
        std::ofstream(ini, std::ios::binary) << (c.special.empty() ? c.garbage : settings);
        if (!c.special.empty()) {
            // mkfifo fails when the path exists, and for the settings case the line above has just
            // written a regular file there. Mode 0600 lets the child read and write the pipe, so a
            // refusal comes from the file's type and not from its permissions.
            fs::remove(c.special);
            ASSERT_EQ(::mkfifo(c.special.c_str(), 0600), 0);
        }

        const test::ProcessResult result = run(c.words);

        // The code depends on which file is wrong: 7 for the settings, 3 for the list. A pipe for
        // the cookies does not stop the command, which ends with 0.
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.saying), std::string::npos) << result.err;
        if (!c.special.empty()) {
            // symlink_status looks at the path without opening it. The type shows that the run
            // neither deleted the pipe nor put a regular file in its place.
            EXPECT_EQ(fs::symlink_status(c.special).type(), fs::file_type::fifo);
            fs::remove(c.special);
        }
        EXPECT_TRUE(m_market.requests().empty());
    }
}

TEST_F(SpecialFilesTest, AHarvestLeavesAPipeAtOutAlone) {
    const fs::path list = m_dir / "list.txt";
    // A good list with one offer, so that the output path is the one thing left to refuse.
    std::ofstream(list, std::ios::binary) << "a||100001||1||x\r\n";
    const fs::path out = m_dir / "out.csv";
    ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);

    // Even --overwrite, which allows an existing output to be replaced, does not extend to a pipe.
    const test::ProcessResult result =
        run({"harvest", "--list", list.string(), "--out", out.string(), "--overwrite", "--options",
             optionsDir().string()});

    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_NE(result.err.find("不是普通文件"), std::string::npos) << result.err;
    EXPECT_EQ(fs::symlink_status(out).type(), fs::file_type::fifo);
    EXPECT_TRUE(m_market.requests().empty());
}

TEST_F(SpecialFilesTest, AHarvestNeitherWaitsOnNorPassesOverAJournalThatIsAPipe) {
    const fs::path list = m_dir / "list.txt";
    std::ofstream(list, std::ios::binary) << "a||100001||1||x\r\n";
    const fs::path out = m_dir / "out.csv";
    const fs::path journal = runJournalPath(out);
    // Made once for both turns of the loop: the run with --resume meets the same pipe that the
    // fresh run had to leave in place.
    ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);

    for (const bool resume : {false, true}) {
        SCOPED_TRACE(resume ? "--resume" : "a fresh run");
        std::vector<std::string> words{"harvest",    "--list",    list.string(),        "--out",
                                       out.string(), "--options", optionsDir().string()};
        if (resume) {
            words.emplace_back("--resume");
        }

        const test::ProcessResult refused = run(words);

        EXPECT_EQ(refused.exitCode, 5) << refused.err;
        EXPECT_NE(refused.err.find(journal.string()), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find("不是普通文件"), std::string::npos) << refused.err;
        EXPECT_EQ(fs::symlink_status(journal).type(), fs::file_type::fifo);
    }
    EXPECT_TRUE(m_market.requests().empty());
    // The refusal comes before any output is created, with or without --resume.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace quobix
