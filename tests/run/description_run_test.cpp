// Descriptions through a whole run: fetched by the workers from the fake marketplace, their
// links handled at the finishing with the options as they stand then, hidden links resolved.

#include <gtest/gtest.h>

#include <string>

#include "run_fixture.h"
#include "session/link_handling.h"

namespace quobix::test {
namespace {

using DescriptionRunTest = RunTest;

// The row of the package whose num_id is `id`; "" when there is none.
std::string rowOf(const std::vector<std::string>& rows, const std::string& id) {
    for (const std::string& row : rows) {
        if (row.find(",0," + id + ",0,2,") != std::string::npos) {
            return row;
        }
    }
    return {};
}

// The description field as the file holds it: after list_time, before cateProps.
std::string descriptionField(const std::string& description) {
    return ",1,0,\"\",\"" + description + "\",\"";
}

TEST_F(DescriptionRunTest, DescriptionsReachThePackageWithLinksHandledAtTheFinishing) {
    auto gate = newGate();
    m_market.serve("/desc/100001.js", [gate](const RecordedRequest&) {
        gate->wait();
        FakeResponse response;
        response.body = toGbk(
            R"(var offer_details={"content":"<p><a href=\"http://shop/x\">买<\/a> \"好\"</p>"};)");
        return response;
    });
    FakeResponse page1;
    page1.body = offerPage("宝贝100001", m_market.origin() + "/desc/100001.js");
    m_market.serve("/offer/100001.html", page1);
    FakeResponse page2;  // its description address answers 404
    page2.body = offerPage("宝贝100002", m_market.origin() + "/desc/100002.js");
    m_market.serve("/offer/100002.html", page2);
    m_list.append(itemRows({"100001", "100002"}));
    m_dialogs.wizardPage.hiddenSourceLink = true;
    m_options.setHyperlinkMode(HyperlinkMode::Replace);
    m_options.setReplacementLink("http://mine/$1");

    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return !m_market.requestsTo("/desc/100001.js").empty(); }));
    // Changed while the run goes: the run keeps the mode and link it started with, as its
    // journal records them.
    m_options.setHyperlinkMode(HyperlinkMode::Remove);
    m_options.setReplacementLink("http://other/");
    gate->open();
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    const auto rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 2U);
    const auto hiddenLink = [this](const std::string& id) {
        const std::string offer = m_market.origin() + "/offer/" + id + ".html";
        return R"(</p><a href="")" + offer + R"(""><span style=""color:#ffffff;"">)" + offer +
               "</span></a>";
    };
    EXPECT_NE(rowOf(rows, "100001")
                  .find(descriptionField(R"(<p><a href=""http://mine/$1"">买</a> ""好""</p>)" +
                                         hiddenLink("100001"))),
              std::string::npos)
        << rowOf(rows, "100001");
    EXPECT_NE(rowOf(rows, "100002").find(descriptionField(hiddenLink("100002"))), std::string::npos)
        << rowOf(rows, "100002");

    EXPECT_EQ(countMessages(m_log, std::string(kLinkHandlingStartMessage)), 1U);
    EXPECT_EQ(countMessages(m_log, std::string(kLinkHandlingDoneMessage)), 1U);
    // Both lines of both items, whichever worker took them.
    std::size_t started = 0;
    std::size_t fetched = 0;
    for (const std::string& message : logMessages(m_log)) {
        started += message.find("  开始获取 第：") != std::string::npos &&
                   message.ends_with("/2  个宝贝   描述信息！");
        fetched += message.find("  成功获取 第：") != std::string::npos &&
                   message.ends_with("/2  个宝贝   描述信息！");
    }
    EXPECT_EQ(started, 2U);
    EXPECT_EQ(fetched, 2U);
}

TEST_F(DescriptionRunTest, KeepModeLeavesLinksAndStillResolvesTheHiddenLink) {
    FakeResponse description;
    description.body = toGbk(R"(var desc='<p><a href="http://shop/x">买</a></p>';)");
    m_market.serve("/desc/100001.js", description);
    FakeResponse page;
    page.body = offerPage("宝贝100001", m_market.origin() + "/desc/100001.js");
    m_market.serve("/offer/100001.html", page);
    m_list.append(itemRows({"100001"}));
    m_dialogs.wizardPage.hiddenSourceLink = true;
    m_options.setHyperlinkMode(HyperlinkMode::Keep);

    runToEnd();

    const std::string offer = m_market.origin() + "/offer/100001.html";
    const auto rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_NE(rows[0].find(descriptionField(
                  R"(<p><a href=""http://shop/x"">买</a></p></p><a href="")" + offer +
                  R"(""><span style=""color:#ffffff;"">)" + offer + "</span></a>")),
              std::string::npos)
        << rows[0];
    EXPECT_FALSE(hasMessage(m_log, std::string(kLinkHandlingStartMessage)));
}

}  // namespace
}  // namespace quobix::test
