/*
 * Runs getPropertyList against a fake marketplace and a temporary folder to check where a
 * category's property list comes from. A long enough, recent cache file answers without a request;
 * otherwise the primary source is asked, then the archive, then the secondary source together with
 * a report. What the sources give, even an empty result, ends up in the cache file. The tests
 * therefore check three things: the returned text, the requests the server saw and the files left
 * on disk.
 */
#include "harvest/taobao/property_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_marketplace.h"
#include "support/taobao_services.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(PropertyList, RefusedAnswers) {
    const std::string list = test::propertyListJson({test::itemProperty("颜色", "1627207")});
    struct Case {
        const char* what;
        std::string content;
        bool refused;
    };
    // The plain list is accepted, so the last three rows are refused for the added text and not
    // for their length. That text may stand before the list or after it.
    const std::vector<Case> cases{
        {"a list", list, false},
        {"exactly 700 bytes", std::string(700, 'x'), false},
        {"699 bytes", std::string(699, 'x'), true},
        {"empty", "", true},
        {"no permission", list + "Insufficient isv permissions", true},
        {"gateway", "<h1>502 Bad Gateway</h1>" + list, true},
        {"login page", list + "登录的错误信息结束", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isRefusedList(c.content), c.refused) << c.what;
    }
}

// GoogleTest builds a new fixture object for each test, so no cache file, served answer or
// recorded request carries over from one test to the next.
class PropertyListTest : public ::testing::Test {
protected:
    PropertyListTest() {
        // The three host keys share one origin, so requests to different sources can be told apart
        // by path alone.
        for (const HostKey key : {HostKey::Props, HostKey::Archive, HostKey::Secondary}) {
            m_sources.hosts.set(key, m_market.origin());
        }
        m_sources.optionsDir = m_folder / "options";
        fs::create_directories(m_sources.optionsDir);
    }

    fs::path cacheFile() const { return m_sources.optionsDir / "50012.txt"; }

    // The age is set after the content because writing the file sets its time to now. An age of
    // 24h * 10 puts the time 240 hours back.
    void writeCache(const std::string& content, std::chrono::hours age) {
        test::writeBytes(cacheFile(), content);
        fs::last_write_time(cacheFile(), fs::file_time_type::clock::now() - age);
    }

    std::size_t requestsTo(const char* path) const { return m_market.requestsTo(path).size(); }

    // Every file in the test's folder, the options folder's included.
    std::vector<fs::path> filesWritten() const {
        std::vector<fs::path> files;
        // Directory iteration has no fixed order. The tests compare the result with one file or
        // none, so it needs no sorting.
        for (const auto& entry : fs::recursive_directory_iterator(m_folder.path())) {
            if (!entry.is_directory()) {
                files.push_back(fs::relative(entry.path(), m_folder.path()));
            }
        }
        return files;
    }

    test::TempFolder m_folder;
    test::FakeMarketplace m_market;
    PropertyListSources m_sources;
    const std::string m_list = test::propertyListJson(
        {test::saleProperty("颜色分类", "1627207", {{"红色", "28326"}}, true)});
};

// The cached x's are no property list and differ from what the primary source serves, so getting
// them back proves that the cache answered.
TEST_F(PropertyListTest, FreshCacheIsUsedWithoutARequest) {
    writeCache(std::string(700, 'x'), 24h * 10);
    test::servePrimary(m_market, "50012", m_list);

    EXPECT_EQ(getPropertyList("50012", "600001", m_sources), std::string(700, 'x'));
    EXPECT_TRUE(m_market.requests().empty());
}

TEST_F(PropertyListTest, ShortOrOldCacheAsksThePrimarySource) {
    test::servePrimary(m_market, "50012", m_list);
    struct Case {
        const char* what;
        std::string content;
        std::chrono::hours age;
    };
    // Each row breaks one condition: the first is a byte too short at an age that passes above,
    // the second is too old. The ten extra spaces make the old cache differ from the served list,
    // so a cached answer would show.
    const std::vector<Case> cases{
        {"699 bytes, 10 days", std::string(699, 'x'), 24h * 10},
        {"a valid list, 31 days", m_list + std::string(10, ' '), 24h * 31},
    };
    for (const Case& c : cases) {
        // Without this, the second case would also count the first one's request.
        m_market.clearRequests();
        writeCache(c.content, c.age);
        EXPECT_EQ(getPropertyList("50012", "600001", m_sources), m_list) << c.what;
        EXPECT_EQ(requestsTo(test::kPrimaryPath), 1u) << c.what;
        EXPECT_EQ(test::readBytes(cacheFile()), m_list) << c.what;
        // Storing the answer has to renew the file's time as well; the second case had set it back
        // 31 days.
        EXPECT_TRUE(isFreshCache(cacheFile(), fs::file_time_type::clock::now())) << c.what;
    }
}

TEST_F(PropertyListTest, RefusalFallsBackToTheArchive) {
    test::servePrimary(m_market, "50012", m_list + "Insufficient isv permissions");
    // The list is the second entry, so it has to be found by name. The file check at the end shows
    // that neither readme.txt nor the archive itself stays on disk.
    test::serveArchive(m_market, "50012",
                       test::zipArchive({{"readme.txt", "x"}, {"50012.txt", m_list}}));

    EXPECT_EQ(getPropertyList("50012", "600001", m_sources), m_list);
    EXPECT_EQ(test::readBytes(cacheFile()), m_list);
    EXPECT_EQ(requestsTo(test::kSecondaryPath), 0u);
    EXPECT_EQ(requestsTo(test::kReportPath), 0u);
    EXPECT_EQ(filesWritten(), std::vector<fs::path>{"options/50012.txt"});
}

TEST_F(PropertyListTest, WithoutAnArchiveTheSecondarySourceAndOneReport) {
    test::servePrimary(m_market, "50012", "Insufficient isv permissions");
    test::serveSecondary(m_market, "50012", test::toGbk(m_list));

    EXPECT_EQ(getPropertyList("50012", "600001", m_sources), m_list);
    EXPECT_EQ(test::readBytes(cacheFile()), m_list) << "UTF-8 in the cache";
    const auto reports = m_market.requestsTo(test::kReportPath);
    ASSERT_EQ(reports.size(), 1u);
    // The report carries the second argument of getPropertyList as id and the category as cid.
    EXPECT_EQ(reports[0].query, "id=600001&cid=50012");
}

TEST_F(PropertyListTest, HostileArchivesWriteNothingOutsideTheOptionsFolder) {
    test::servePrimary(m_market, "50012", "");
    // In the first two rows the entry's base name is right but its path is not, and the list
    // inside must not be used. The cap is 32 * 1024 * 1024 = 33554432 bytes; the last row unpacks
    // to one more.
    const std::vector<std::vector<test::ZipEntry>> archives{
        {{"../50012.txt", m_list}, {"../../escaped.txt", m_list}},
        {{"/tmp/50012.txt", m_list}},
        {{"50012.txt", (m_folder / "elsewhere.txt").string(), true}},
        {{"50012.txt", std::string((32u << 20) + 1, 'x')}},  // unpacks beyond the cap
    };
    for (const auto& entries : archives) {
        test::serveArchive(m_market, "50012", test::zipArchive(entries));
        EXPECT_EQ(getPropertyList("50012", "600001", m_sources), "") << entries[0].name;
        // Unpacked relative to the options folder, "../50012.txt" would land directly in the
        // temporary folder and appear here as a second file.
        EXPECT_EQ(filesWritten(), std::vector<fs::path>{"options/50012.txt"}) << entries[0].name;
        // The next round relies on this: an empty cache is too short to be used, so the sources
        // are asked again.
        EXPECT_EQ(test::readBytes(cacheFile()), "") << entries[0].name;
        EXPECT_FALSE(fs::is_symlink(cacheFile()));
    }
    EXPECT_FALSE(fs::exists("/tmp/50012.txt"));
}

// Spaces beyond 700 bytes would pass the length check, so it is the size limit that turns both
// answers into empty ones.
TEST_F(PropertyListTest, OversizedAnswersCountAsEmpty) {
    test::servePrimary(m_market, "50012", std::string((32u << 20) + 1, ' '));
    test::serveSecondary(m_market, "50012", std::string((32u << 20) + 1, ' '));  // a gzip bomb

    EXPECT_EQ(getPropertyList("50012", "600001", m_sources), "");
    EXPECT_EQ(test::readBytes(cacheFile()), "");
    EXPECT_EQ(requestsTo(test::kReportPath), 1u);
}

// The id becomes part of the cache file's name, and "../50012" would lead out of the options
// folder. Unlike a failed download, a rejected id leaves no empty cache file behind.
TEST_F(PropertyListTest, CategoryIdThatIsNoIdAsksNoSource) {
    for (const char* id : {"", "../50012", "50012.txt", "5001 2"}) {
        EXPECT_EQ(getPropertyList(id, "600001", m_sources), "") << id;
    }
    EXPECT_TRUE(m_market.requests().empty());
    EXPECT_TRUE(filesWritten().empty());
}

TEST_F(PropertyListTest, CharactersGbkLacksBecomeQuestionMarks) {
    test::servePrimary(m_market, "50012", m_list + "\"note\":\"😀 ok\"");
    // One emoji, four bytes in UTF-8, turns into a single "?" in the returned text, while the
    // cache keeps the emoji.
    EXPECT_EQ(getPropertyList("50012", "600001", m_sources), m_list + "\"note\":\"? ok\"");
    EXPECT_EQ(test::readBytes(cacheFile()), m_list + "\"note\":\"😀 ok\"") << "kept as received";
}

}  // namespace
}  // namespace quobix
