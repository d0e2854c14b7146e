// quobix-cli harvest's options for long runs, as a real process against the fake marketplace.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli_test.h"
#include "support/fake_marketplace.h"
#include "support/files.h"
#include "support/waiting.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// A title and stock, nothing else: an incomplete offer.
std::string incompleteOfferPage(const std::string& title) {
    // The title stands between 这是 and 的详细页面 in the description, and the stock is the script's
    // "max". Price, main picture and category are nowhere on the page, which is the list of
    // missing values the --incomplete test expects.
    return test::toGbk("<html><head><meta name=\"description\" content=\"。这是" + title +
                       "的详细页面。颜色:红色，。我们还为\" />"
                       "<script>var iDetailData = {\"sku\":{\"max\":\"50\"}};</script>"
                       "</head></html>");
}

using test::countOf;

class LongRunCommandTest : public test::ListHarvestTest {
protected:
    // Replaces the base fixture's page, so the offers served here are incomplete unless a test
    // serves its own.
    std::string offerPage(const std::string& title) const override {
        return incompleteOfferPage(title);
    }

    // The anti-robot answer to the offer's first `checks` requests, then its page.
    void serveCheckedOffer(const std::string& id, int checks) {
        // The fake keeps the handler after this function has returned, so the counter is shared
        // with it rather than a local. It is atomic so that requests answered at the same time are
        // still counted one by one.
        auto asked = std::make_shared<std::atomic<int>>(0);
        m_market.serve("/offer/" + id + ".html", [asked, checks, id](const test::RecordedRequest&) {
            test::FakeResponse response;
            // Counting comes before comparing: with checks = 2, requests 1 and 2 get the check and
            // request 3 gets the page.
            response.body = ++*asked <= checks ? test::readFixture("detail/anti_robot.html")
                                               : incompleteOfferPage("宝贝" + id);
            return response;
        });
    }
};

TEST_F(LongRunCommandTest, CheckWaitTriesTheItemAgainAfterEachWait) {
    serveCheckedOffer("100001", 2);
    writeList({"100001"});

    const test::ProcessResult result = run(harvestArguments({"--check-wait", "1"}));

    ASSERT_EQ(result.exitCode, 0) << result.err << result.out;
    // Two checks mean two pauses, the second numbered 2/8, and three requests in all. The item
    // then leaves the list file, because without --incomplete an incomplete offer still counts as
    // harvested.
    EXPECT_EQ(countOf(result.out, "宝贝 100001 遇到验证码拦截，所有线程暂停，"), 2U) << result.out;
    EXPECT_EQ(countOf(result.out, "（第 2/8 次等待）"), 1U);
    EXPECT_EQ(m_market.requestsTo("/offer/100001.html").size(), 3U);
    EXPECT_TRUE(listIds().empty());
}

// An hour's wait, ended by Ctrl-C at once: the run ends as an interrupted one does (nothing
// done, so no package), and the item stays in the list file.
TEST_F(LongRunCommandTest, InterruptDuringAWaitEndsTheRunAtOnce) {
    // Far more checks than the run will ask for, so the page itself never comes.
    serveCheckedOffer("100001", 1000);
    writeList({"100001"});

    test::ChildProcess harvesting = spawn(harvestArguments({"--check-wait", "3600"}));
    // The message shows that the first wait has begun. Interrupting earlier would test a run that
    // is not waiting yet.
    ASSERT_TRUE(test::eventually([&] { return countOf(harvesting.out(), "次等待）") == 1; }));
    harvesting.interrupt();
    const test::ProcessResult result = finish(harvesting);

    EXPECT_EQ(result.exitCode, 6) << result.err << result.out;
    // No second request: the interrupt ends the wait without another try.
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
    // The item is reported when it is met, in the count, and again in a list at the end. The two
    // spaces after the id tell that last entry from the first message, which has one.
    EXPECT_NE(result.out.find("不完整： 1"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("100001  不完整，缺少：价格、主图、类目"), std::string::npos);
    EXPECT_EQ(listIds(), std::vector<std::string>{"100001"});
    std::size_t kept = 0;
    // The iterator throws if the directory is missing, so this also shows that the command created
    // it. The page is named after the offer's id and a dash.
    for (const auto& entry : fs::directory_iterator(pages)) {
        EXPECT_TRUE(entry.path().filename().string().starts_with("100001-"));
        ++kept;
    }
    EXPECT_EQ(kept, 1U);
}

TEST_F(LongRunCommandTest, OutOfRangeValuesAreRefused) {
    writeList({"100001"});
    // The first element spells out its type, because nested braces alone give the compiler nothing
    // to deduce the list's type from.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--pace", "-1"},
                                                  {"--check-wait", "99999"},
                                                  {"--incomplete", "maybe"}}) {
        EXPECT_EQ(run(harvestArguments(extra)).exitCode, 2) << extra[0];
    }
    // The values are refused before anything is downloaded.
    EXPECT_TRUE(m_market.requests().empty());
}

}  // namespace
}  // namespace quobix
