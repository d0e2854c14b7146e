/*
 * Runs the path from pasted address lines to list rows, at two depths. singleItemRow is checked on
 * page text alone, while the fixture's tests send whole buffers through addSingleItems to a local
 * server and then read the rows and the log. Paths have to be served before add is called, since
 * the fetching happens inside that call. A line ends up either as a row or as a failure line, so
 * the two counts together account for the buffer.
 */
#include "collect/single_items.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "shell/run_log.h"
#include "support/fake_marketplace.h"
#include "support/web_test_helpers.h"

namespace quobix {
namespace {

using namespace std::chrono_literals;
using test::FakeResponse;
using test::toGbk;

// The page is GBK bytes while the expected rows are UTF-8, so a test using it also covers the
// decoding. For "101" the title reads "宝贝101 - 阿里巴巴". Callers vary only the opening tag.
std::string offerPage(const std::string& id, const std::string& titleTag = "<title>") {
    return toGbk("<html><head>" + titleTag + "宝贝" + id +
                 " - 阿里巴巴</title></head><script>var data = {offer_id:\"" + id +
                 "\",seller:\"x\"};</script></html>");
}

// Matches on the fixed failure text, so other log lines are not counted; comparing with
// log.lines().size() shows whether there were others.
std::size_t failureLines(const MemoryRunLog& log) {
    std::size_t count = 0;
    for (const std::string& line : log.lines()) {
        if (line.find("  地址输入不正确，未识别到宝贝！：") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

TEST(SingleItemRow, ReadsTheOfferIdAndTheTitle) {
    struct Case {
        std::string page;
        bool found;
        std::string title;
        std::string id;
    };
    // A title or id of blanks alone gives no row, and the full-width space counts as blank. Blanks
    // around real text are kept. An empty first title is passed over for the next one, which is
    // why "second" is read.
    const std::vector<Case> cases{
        {"<TITLE> 连衣裙 </TITLE>offer_id:\"101\",", true, " 连衣裙 ", "101"},
        {"<title >T恤</title> OFFER_ID:\" 102 \",", true, "T恤", " 102 "},  // as found
        {"<title></title><title >second</title>offer_id:\"103\",", true, "second", "103"},
        {"<title>  　</title>offer_id:\"104\",", false, "", ""},  // a blank title
        {"<title>no id</title>offer_id:\"  \",", false, "", ""},
        {"<title>no id</title>", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const auto row = singleItemRow(c.page, "http://a/1");
        // Has to be an ASSERT: it leaves the test before the empty optional could be dereferenced
        // below.
        ASSERT_EQ(row.has_value(), c.found);
        if (c.found) {
            // The price stays empty, and the address is the one passed in, not one read from the
            // page.
            EXPECT_EQ(*row, (ItemRow{c.title, "", "http://a/1", c.id}));
        }
    }
}

class SingleItemsTest : public test::WebServerTest {
protected:
    // Returns the rows added by this call, not the length of the list.
    std::size_t add(const std::string& buffer) { return addSingleItems(buffer, list, log); }

    ItemList list;
    MemoryRunLog log;
};

TEST_F(SingleItemsTest, RowsInLineOrderWithFailureLinesBetween) {
    // The first line answers last: rows still follow the lines.
    FakeResponse slow;
    slow.body = offerPage("101");
    slow.delay = 300ms;
    server.serve("/offer/101.html", slow);
    server.serve("/offer/102.html", test::page(offerPage("102", "<title >")));
    server.serve("/nothing.html", test::page("<html>no offer here</html>"));

    const std::string a = url("/offer/101.html");
    const std::string b = url("/offer/102.html");
    // Six lines: three give rows and three fail. The repeated address and the blanks around the
    // second one are deliberate.
    const std::string buffer = a + "\r\n " + b + " \r\n" + url("/nothing.html") + "\r\n" + a +
                               "\r\n请输入宝贝地址\r\n" + url("/missing.html");
    EXPECT_EQ(add(buffer), 3u);
    ASSERT_EQ(list.rowCount(), 3u);
    EXPECT_EQ(list.row(0), (ItemRow{"宝贝101 - 阿里巴巴", "", a, "101"}));
    EXPECT_EQ(list.row(1), (ItemRow{"宝贝102 - 阿里巴巴", "", b, "102"}));  // line trimmed
    EXPECT_EQ(list.row(2), list.row(0));                                    // no duplicate check
    EXPECT_EQ(failureLines(log), 3u);  // no offer, a prompt, a 404
    ASSERT_EQ(log.lines().size(), 3u);
    // Failure lines keep the order of the buffer too, and name the address they are about.
    EXPECT_TRUE(log.lines()[2].ends_with("：" + url("/missing.html") + "\r\n"));
}

TEST_F(SingleItemsTest, EmptyBodyIsTriedOnceMoreWithTheSecondEngine) {
    int calls = 0;
    server.serve("/offer/7.html", [&calls](const test::RecordedRequest&) {
        return test::page(++calls == 1 ? std::string() : offerPage("7"));
    });
    EXPECT_EQ(add(url("/offer/7.html")), 1u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(list.cell(0, ItemColumn::Id), "7");

    // Empty twice: the failure line.
    server.serve("/empty.html", test::page(""));
    // The list still holds the row of offer 7, yet the result is 0 because only this call's rows
    // count.
    EXPECT_EQ(add(url("/empty.html")), 0u);
    EXPECT_EQ(server.requestsTo("/empty.html").size(), 2u);
    EXPECT_EQ(failureLines(log), 1u);
}

TEST_F(SingleItemsTest, LinesThatAreNoWebAddressSendNothing) {
    server.serve("/offer/1.html", test::page(offerPage("1")));
    // Host and port of the running server, so that most of the lines below point at a page that
    // would give a row if it were requested. An empty request list then proves the refusal came
    // first.
    const std::string hostPort = url("").substr(std::string("http://").size());
    const std::vector<std::string> lines{
        "javascript:alert(1)//" + hostPort + "/offer/1.html",
        "file:///etc/passwd",
        "ftp://" + hostPort + "/offer/1.html",
        "http://user@" + hostPort + "/offer/1.html",
        "http://" + hostPort + "/offer/1.html x",
        "http://" + hostPort + "/offer/1.html\t",
        hostPort + "/offer/1.html",  // no scheme
        "",
    };
    std::string buffer;
    for (const std::string& line : lines) {
        buffer += line + "\r\n";
    }
    // The last entry is empty, so the buffer still ends in a line break that counts as its line.
    // With the extra break left in, eight entries would give nine failure lines.
    buffer.erase(buffer.size() - 2);
    EXPECT_EQ(add(buffer), 0u);
    EXPECT_EQ(failureLines(log), lines.size());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(SingleItemsTest, StopEndsTheCollectionWithoutFurtherRows) {
    server.serve("/offer/1.html", test::page(offerPage("1")));
    std::string buffer;
    for (int i = 0; i < 20; ++i) {
        buffer += url("/offer/1.html") + "\r\n";
    }
    // Asked from the download threads too.
    std::atomic<std::size_t> reported{0};
    CollectObserver observer;
    observer.progress = [&reported](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 21u);  // the final line break counts a line
        reported = done;
    };
    // Progress stores the count that this reads, so the fourth finished line ends the run with 17
    // of the 21 lines unreported.
    observer.stopRequested = [&reported] { return reported >= 4; };
    addSingleItems(buffer, list, log, observer);
    EXPECT_EQ(list.rowCount(), 4u);
    EXPECT_EQ(reported.load(), 4u);
}

}  // namespace
}  // namespace quobix
