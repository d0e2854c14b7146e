/*
 * Checks how a brand word answer in GBK is cut into words, first on plain strings and then through
 * a fake server. The fetch tests also look at the requests received, to tell an empty list without
 * a request from one after a failed answer.
 */
#include "harvest/taobao/brand_word_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_marketplace.h"

namespace quobix {
namespace {

using Words = std::vector<std::string>;

TEST(BrandWordList, AnswerBecomesTheListAfterItsFirstByte) {
    // In GBK 中 takes two bytes, so 99,998 letters and 中 fill exactly 100,000 bytes after the
    // dropped first one, and the b behind them is cut. With 99,999 letters 中 would be split, so it
    // is left out whole.
    const std::string a99998(99998, 'a');
    const std::string a99999(99999, 'a');
    struct Case {
        const char* what;
        std::string answer;
        Words words;
    };
    const std::vector<Case> cases{
        {"empty answer", "", {}},
        {"first byte only", "x", {}},
        {"empty pieces kept, a trailing one dropped",
         "x" + test::toGbk("耐克,,阿迪达斯,"),
         {"耐克", "", "阿迪达斯"}},
        {"the first byte is dropped even when it is a comma", ",a,b", {"a", "b"}},
        {"a character ending at the limit stays",
         "x" + a99998 + test::toGbk("中") + "b",
         {a99998 + "中"}},
        {"a character across the limit goes whole", "x" + a99999 + test::toGbk("中"), {a99999}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseBrandWordList(c.answer), c.words) << c.what;
    }
}

class BrandWordListFetch : public ::testing::Test {
protected:
    test::FakeMarketplace m_market;
    Hosts m_hosts;
};

TEST_F(BrandWordListFetch, RequestsTheMakersListOnce) {
    test::FakeResponse answer;
    // Two commas at the end leave one empty word, since only the last empty piece is dropped.
    answer.body = "\xEF" + test::toGbk("耐克,李宁,,");
    m_market.serve("/move/pinpaici.php", answer);
    m_hosts.set(HostKey::MakerData, m_market.origin());

    EXPECT_EQ(fetchBrandWordList(m_hosts), (Words{"耐克", "李宁", ""}));

    const auto requests = m_market.requests();
    // Stops here on a wrong count, because the next lines index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/move/pinpaici.php");
}

TEST_F(BrandWordListFetch, NoServerOrNoAnswerGivesAnEmptyList) {
    // The maker's data server is not set by default: nothing is sent at all.
    EXPECT_TRUE(fetchBrandWordList(m_hosts).empty());
    EXPECT_TRUE(m_market.requests().empty());

    // A server without the list answers 404 with an empty body.
    m_hosts.set(HostKey::MakerData, m_market.origin());
    EXPECT_TRUE(fetchBrandWordList(m_hosts).empty());
    EXPECT_EQ(m_market.requests().size(), 1u);
}

}  // namespace
}  // namespace quobix
