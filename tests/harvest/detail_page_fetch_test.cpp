/*
 * Checks how an offer id becomes a decoded page: the id is put into an address on the Detail host,
 * the answer is fetched and its GBK bytes are turned into UTF-8. requestDetailPage also reports
 * why a request failed, while fetchDetailPage gives just the text, empty on failure. The fake's
 * request log shows what was sent, and that refused input sends nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "harvest/page/detail_page.h"
#include "support/fake_marketplace.h"
#include "support/web_test_helpers.h"
#include "text/encoding.h"

namespace quobix {
namespace {

test::FakeResponse answer(std::string body) {
    test::FakeResponse response;
    response.body = std::move(body);
    return response;
}

class DetailPageFetch : public ::testing::Test {
protected:
    DetailPageFetch() { m_hosts.set(HostKey::Detail, m_market.origin()); }

    test::FakeMarketplace m_market;
    Hosts m_hosts;
};

TEST_F(DetailPageFetch, RequestsTheOfferPageAndDecodesIt) {
    const std::string bytes = test::readFixture("detail/taobao.html");
    ASSERT_FALSE(bytes.empty());
    m_market.serve("/offer/623451234567.html", answer(bytes));

    const std::string page = fetchDetailPage("623451234567", m_hosts);
    EXPECT_EQ(page, gbkToUtf8(bytes));
    // A literal from the page, so the test does not rest on gbkToUtf8 alone. The entity is still
    // encoded: fetching decodes bytes, not HTML.
    EXPECT_NE(page.find("。这是星河&amp;晨光"), std::string::npos);

    const auto requests = m_market.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/offer/623451234567.html");
    EXPECT_EQ(requests[0].query, "spm=0.0.0.0.G2RPwY&sk=consign");
    EXPECT_EQ(requests[0].body, "");
}

TEST_F(DetailPageFetch, FailedRequestGivesAnEmptyPageAndSaysWhy) {
    const web::FetchedPage missing = requestDetailPage("1", m_hosts);  // 404 from the fake
    EXPECT_EQ(missing.text, "");
    EXPECT_EQ(test::failureText(missing.failure), "") << "an answer, if an empty one";
    EXPECT_EQ(m_market.requests().size(), 1u);

    test::FakeResponse broken = answer(std::string(3000, 'x'));
    // Closes after 1000 of 3000 bytes. The part that did arrive is dropped, so a caller never sees
    // half a page as a whole one.
    broken.closeAfterBytes = 1000;
    m_market.serve("/offer/2.html", broken);
    const web::FetchedPage half = requestDetailPage("2", m_hosts);
    EXPECT_EQ(half.text, "");
    EXPECT_EQ(test::failureText(half.failure), "连接在回答完整之前断开");

    Hosts noDetailHost;
    noDetailHost.set(HostKey::Detail, "");
    EXPECT_EQ(fetchDetailPage("1", noDetailHost), "");
    // One request each for the 404 and the broken answer: neither is retried, and the empty host
    // sends none.
    EXPECT_EQ(m_market.requests().size(), 2u);
}

// Offer ids arrive from list files and pasted text; only digits may reach the address.
TEST_F(DetailPageFetch, RefusesIdsThatAreNotDigits) {
    // Served so that an id such as "1?x=", if it got through, would reach a real answer and fail
    // the test.
    m_market.serve("/offer/1.html", answer("page"));
    // The last id is written in full-width digits, which do not count as digits here.
    for (const char* id : {"", "12a", "../1", "1?x=", "1#", "1 ", "１２"}) {
        EXPECT_EQ(fetchDetailPage(id, m_hosts), "") << id;
    }
    EXPECT_TRUE(m_market.requests().empty());
    EXPECT_EQ(fetchDetailPage("1", m_hosts), "page");
}

}  // namespace
}  // namespace quobix
