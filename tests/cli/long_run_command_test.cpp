// quobix-cli harvest's options for long runs, as a real process against the fake marketplace.

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli_test.h"
#include "collect/item_list_file.h"
#include "support/fake_marketplace.h"
#include "support/files.h"
#include "support/waiting.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// A title and stock, nothing else: an incomplete offer.
std::string offerPage(const std::string& title) {
    return test::toGbk("<html><head><meta name=\"description\" content=\"。这是" + title +
                       "的详细页面。颜色:红色，。我们还为\" />"
                       "<script>var iDetailData = {\"sku\":{\"max\":\"50\"}};</script>"
                       "</head></html>");
}

std::size_t countOf(const std::string& text, const std::string& needle) {
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos;
         at = text.find(needle, at + needle.size())) {
        ++count;
    }
    return count;
}

class LongRunCommandTest : public test::CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        m_list = m_dir / "list.txt";
        m_package = m_dir / "out.csv";
    }

    void writeList(const std::vector<std::string>& ids) {
        std::string text;
        for (const std::string& id : ids) {
            text += "宝贝" + id + "||" + id + "||9.5||https://detail.1688.com/offer/" + id +
                    ".html\r\n";
        }
        std::ofstream(m_list, std::ios::binary) << test::toGbk(text);
    }

    void serveOffer(const std::string& id) {
        test::FakeResponse response;
        response.body = offerPage("宝贝" + id);
        m_market.serve("/offer/" + id + ".html", response);
    }

    // The anti-robot answer to the offer's first `checks` requests, then its page.
    void serveCheckedOffer(const std::string& id, int checks) {
        auto asked = std::make_shared<std::atomic<int>>(0);
        m_market.serve("/offer/" + id + ".html", [asked, checks, id](const test::RecordedRequest&) {
            test::FakeResponse response;
            response.body = ++*asked <= checks ? test::readFixture("detail/anti_robot.html")
                                               : offerPage("宝贝" + id);
            return response;
        });
    }

    std::vector<std::string> harvestArguments(std::vector<std::string> extra) const {
        std::vector<std::string> words{
            "harvest",          "--list",    m_list.string(),      "--out",
            m_package.string(), "--options", optionsDir().string()};
        words.insert(words.end(), extra.begin(), extra.end());
        return words;
    }

    std::vector<std::string> listIds() const {
        std::vector<std::string> ids;
        for (const ItemRow& row : parseItemListFile(test::fileBytes(m_list)).rows) {
            ids.push_back(row.id);
        }
        return ids;
    }

    fs::path m_list;
    fs::path m_package;
};

TEST_F(LongRunCommandTest, CheckWaitTriesTheItemAgainAfterEachWait) {
    serveCheckedOffer("100001", 2);
    writeList({"100001"});

    const test::ProcessResult result = run(harvestArguments({"--check-wait", "1"}));

    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    EXPECT_EQ(countOf(result.out, "宝贝 100001 遇到验证码拦截，所有线程暂停，"), 2U) << result.out;
    EXPECT_EQ(countOf(result.out, "（第 2/8 次等待）"), 1U);
    EXPECT_EQ(m_market.requestsTo("/offer/100001.html").size(), 3U);
    EXPECT_TRUE(listIds().empty());
}

// An hour's wait, ended by Ctrl-C at once: the run ends as an interrupted one does (nothing
// done, so no package), and the item stays in the list file.
TEST_F(LongRunCommandTest, InterruptDuringAWaitEndsTheRunAtOnce) {
    serveCheckedOffer("100001", 1000);
    writeList({"100001"});

    const pid_t pid = spawn(harvestArguments({"--check-wait", "3600"}));
    ASSERT_TRUE(test::eventually(
        [&] { return countOf(test::fileBytes(m_dir / "stdout.txt"), "次等待）") == 1; }));
    ::kill(pid, SIGINT);
    const test::ProcessResult result = finish(pid);

    EXPECT_EQ(result.exitCode, 6) << result.err << result.out;
    EXPECT_EQ(m_market.requestsTo("/offer/100001.html").size(), 1U);
    EXPECT_EQ(listIds(), std::vector<std::string>{"100001"});
}

TEST_F(LongRunCommandTest, IncompleteItemsKeptOutStayInTheListWithTheirPagesKept) {
    serveOffer("100001");
    writeList({"100001"});
    const fs::path pages = m_dir / "pages";

    const test::ProcessResult result = run(
        harvestArguments({"--incomplete", "fail", "--keep-pages", pages.string(), "--pace", "50"}));

    EXPECT_EQ(result.exitCode, 6) << "nothing harvested: " << result.err << result.out;
    EXPECT_NE(result.out.find("个宝贝 100001 不完整，缺少：价格、主图、类目"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("不完整： 1"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("100001  不完整，缺少：价格、主图、类目"), std::string::npos);
    EXPECT_EQ(listIds(), std::vector<std::string>{"100001"});
    std::size_t kept = 0;
    for (const auto& entry : fs::directory_iterator(pages)) {
        EXPECT_TRUE(entry.path().filename().string().starts_with("100001-"));
        ++kept;
    }
    EXPECT_EQ(kept, 1U);
}

TEST_F(LongRunCommandTest, OutOfRangeValuesAreRefused) {
    writeList({"100001"});
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--pace", "-1"},
                                                  {"--check-wait", "99999"},
                                                  {"--incomplete", "maybe"}}) {
        EXPECT_EQ(run(harvestArguments(extra)).exitCode, 2) << extra[0];
    }
    EXPECT_TRUE(m_market.requests().empty());
}

}  // namespace
}  // namespace quobix
