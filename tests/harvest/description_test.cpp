// The description of an item: fetched from the page's description address on the fake
// marketplace, unpacked from either script form, and the hidden link back to the offer.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "harvest/description/description.h"
#include "harvest/page/detail_page_reader.h"
#include "harvest/run/item_pipeline.h"
#include "support/fake_marketplace.h"

namespace quobix {
namespace {

// Labels the body as script, so a test that wants an HTML answer has to set its own content type.
// The status stays at the fake's default.
test::FakeResponse answer(std::string body) {
    test::FakeResponse response;
    response.body = std::move(body);
    response.contentType = "application/javascript";
    return response;
}

class DescriptionFetch : public ::testing::Test {
protected:
    // Both members are built before this body runs, so the fake already has an origin to hand out.
    // Only the Detail host is redirected here.
    DescriptionFetch() { m_hosts.set(HostKey::Detail, m_market.origin()); }

    std::string address(const std::string& path) const { return m_market.origin() + path; }

    // A detail page naming `descriptionAddress` the way the marketplace does.
    static std::string pageWith(const std::string& descriptionAddress) {
        // The address goes in as given, with no HTML escaping, so a test can compare what the
        // reader returns with the very string it passed.
        return "<div id=\"desc-lazyload-container\" data-tfs-url=\"" + descriptionAddress +
               "\" data-enable=\"true\"></div>";
    }

    test::FakeMarketplace m_market;
    Hosts m_hosts;
};

TEST_F(DescriptionFetch, BothScriptFormsAndWhatGivesNoDescription) {
    struct Case {
        std::string name;
        std::string body;  // GBK bytes served at /desc; none when empty
        std::string description;
        std::size_t requests;
    };
    const std::vector<Case> cases{
        {"offer_details: escapes lose their backslash",
         test::toGbk(R"(var offer_details={"content":"<p>a\"b<\/p><img src=\"//x/1.jpg\">\n"};)"),
         R"(<p>a"b</p><img src="//x/1.jpg">n)", 1},
        {"Chinese text survives the backslash removal",
         test::toGbk(R"(var offer_details={"content":"<p>纯棉\"T恤\"</p>"};)"),
         R"(<p>纯棉"T恤"</p>)", 1},
        {"var desc: relative sources made absolute, asked a second time",
         test::toGbk(R"(var desc='<p class="t"><img src="//img/a.jpg"><img SRC="//b"></p>';)"),
         R"(<p class="t"><img src="http://img/a.jpg"><img SRC="http://b"></p>)", 2},
        {"the answer ends at its first zero byte",
         test::toGbk(R"(var offer_details={"content":"<p>x</p>"};)") + std::string(1, '\0') +
             R"(var desc='<p>y</p>';)",
         "<p>x</p>", 1},
        {"a zero byte inside cuts the script off",
         "var desc='<p>" + std::string(1, '\0') + "</p>';", "", 2},
        {"neither form", test::toGbk("<html>not a description</html>"), "", 2},
        {"a failed fetch (nothing served)", "", "", 2},
    };
    for (const Case& c : cases) {
        // The recorded requests add up over the whole test, so they are cleared to make the count
        // below belong to one case.
        m_market.clearRequests();
        if (!c.body.empty()) {
            m_market.serve("/desc", answer(c.body));
        }
        // Earlier cases leave an answer at /desc, so the failed fetch needs a path where nothing
        // was ever served.
        const std::string path = c.body.empty() ? "/gone" : "/desc";
        EXPECT_EQ(fetchDescription(address(path)), c.description) << c.name;
        EXPECT_EQ(m_market.requestsTo(path).size(), c.requests) << c.name;
    }

    m_market.clearRequests();
    // An empty address gives an empty description without any request going out; the log is
    // cleared first so that the check below can prove it.
    EXPECT_EQ(fetchDescription(""), "");
    EXPECT_TRUE(m_market.requests().empty());
}

// The current offer page's description address may answer the HTML itself.
TEST_F(DescriptionFetch, PlainHtmlWhereThePageAllowsIt) {
    struct Case {
        std::string name;
        test::FakeResponse response;
        bool plainHtml;
        std::string description;
    };
    test::FakeResponse html;
    // The leading line break and the UTF-8 text are part of the expected result: the answer has to
    // be recognised as HTML despite the break and come back byte for byte.
    html.body = "\r\n<div class=\"desc\"><img src=\"https://x/1.jpg\">纯棉</div>";
    html.contentType = "text/html; charset=utf-8";
    // Differs from html in its status alone, so the empty result can only come from the 404.
    test::FakeResponse missing = html;
    missing.status = 404;
    test::FakeResponse script = answer(test::toGbk(R"(var offer_details={"content":"<p>x</p>"};)"));
    // Keeps the text/html content type, which shows that the header is not enough: the body has to
    // look like HTML too.
    test::FakeResponse text = html;
    text.body = "not html";
    const std::vector<Case> cases{
        {"plain HTML", html, true, html.body},
        {"not for the marked page's address", html, false, ""},
        {"an error page is no description", missing, true, ""},
        {"the script form still comes first", script, true, "<p>x</p>"},
        {"an answer that is no HTML", text, true, ""},
    };
    for (const Case& c : cases) {
        m_market.serve("/desc", c.response);
        EXPECT_EQ(fetchDescription(address("/desc"), c.plainHtml), c.description) << c.name;
    }
}

TEST_F(DescriptionFetch, TheReaderFindsTheAddressForBothKinds) {
    const std::string page = pageWith("https://itemcdn.example/desc/1.html?x=1");
    for (const PackageKind kind : {PackageKind::Taobao, PackageKind::Alibaba}) {
        EXPECT_EQ(readDetailPage(page, kind).descriptionAddress,
                  "https://itemcdn.example/desc/1.html?x=1");
    }
    // With no closing quote there is nothing to end the value, so the address is empty rather than
    // the rest of the page.
    EXPECT_EQ(
        readDetailPage("<div data-tfs-url=\"unclosed", PackageKind::Taobao).descriptionAddress, "");
}

// Both log lines are expected in all three cases, so the second one marks the end of the stage and
// does not tell whether a description arrived. Code that needs to know must look at the
// description itself.
TEST_F(DescriptionFetch, StageLogsBothLinesAndAFailureLeavesTheDescriptionEmpty) {
    m_market.serve("/desc/7.js",
                   answer(test::toGbk(R"(var offer_details={"content":"<p>好</p>"};)")));
    struct Case {
        std::string name;
        std::string page;
        std::string description;
    };
    const std::vector<Case> cases{
        {"served", pageWith(address("/desc/7.js")), "<p>好</p>"},
        {"no address on the page", "<html>no description</html>", ""},
        {"address not served", pageWith(address("/desc/8.js")), ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        ItemWork work;
        // These numbers return in the log lines as thread 3, item 4 of 12.
        work.position = ItemPosition{3, 4, 12};
        work.page = c.page;
        // Preset so that the two failing cases prove the stage clears old text instead of leaving
        // it in place.
        work.item.description = "left over";
        // Copies the text, because a string_view does not own it and the lines are compared after
        // the stage has returned.
        work.log = [&lines](std::string_view line) { lines.emplace_back(line); };
        RunInputs inputs;
        inputs.hosts = m_hosts;

        descriptionStage(work, inputs);

        EXPECT_EQ(work.item.description, c.description) << c.name;
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"线程：3  开始获取 第：4/12  个宝贝   描述信息！",
                                            "线程：3  成功获取 第：4/12  个宝贝   描述信息！"}))
            << c.name;
    }
}

// Switched off, the stage must leave the description untouched. Switched on, it appends a block
// that holds the offer address twice, once in the opening tag and once as white text.
TEST_F(DescriptionFetch, HiddenSourceLinkFollowsTheWizard) {
    for (const bool on : {false, true}) {
        ItemWork work;
        work.item.offerId = "623451234567";
        work.item.description = R"(<p class="x">d</p>)";
        RunInputs inputs;
        inputs.hosts = m_hosts;
        inputs.wizard.hiddenSourceLink = on;

        hiddenSourceLinkStage(work, inputs);

        const std::string offer = m_market.origin() + "/offer/623451234567.html";
        EXPECT_EQ(work.item.description, on ? R"(<p class="x">d</p></p><#1#1#1=")" + offer +
                                                  R"("><span style="color:#ffffff;">)" + offer +
                                                  "</span>#2#2"
                                            : std::string(R"(<p class="x">d</p>)"));
    }

    // Default hosts lead to the public marketplace, so this checks the address only and fetches
    // nothing.
    Hosts publicHosts;
    EXPECT_EQ(offerPageAddress("1", publicHosts), "https://detail.1688.com/offer/1.html");
}

}  // namespace
}  // namespace quobix
