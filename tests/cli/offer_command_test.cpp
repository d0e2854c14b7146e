// The command line against the fake marketplace, run as a real process.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/fake_marketplace.h"
#include "text/encoding.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

test::FakeResponse page(std::string body) {
    test::FakeResponse response;
    response.body = std::move(body);
    return response;
}

std::string slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class OfferCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("quobix-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "options");
        std::ofstream ini(m_dir / "options" / "options.ini", std::ios::binary);
        ini << "[hosts]\r\ndetail=" << m_market.origin() << "\r\nsecurity=sec.example.test\r\n";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    ProcessResult run(const std::string& arguments) {
        const fs::path out = m_dir / "stdout.txt";
        const fs::path err = m_dir / "stderr.txt";
        const std::string command = std::string(QUOBIX_CLI_PATH) + " " + arguments +
                                    " --options '" + (m_dir / "options").string() + "' >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
    }

    test::FakeMarketplace m_market;
    fs::path m_dir;
};

TEST_F(OfferCommandTest, WritesATaobaoPackageWithTheOffersRow) {
    m_market.serve("/offer/123456.html", page(test::readFixture("detail/taobao.html")));
    const fs::path package = m_dir / "out.csv";

    const ProcessResult result = run("offer 123456 --kind 5 --out '" + package.string() + "'");

    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(m_market.requestsTo("/offer/123456.html").size(), 1U);
    EXPECT_EQ(m_market.requestsTo("/offer/123456.html")[0].query, "spm=0.0.0.0.G2RPwY&sk=consign");
    const std::string text = gbkToUtf8(slurp(package));
    EXPECT_EQ(text.rfind("version 1.00,", 0), 0U);
    EXPECT_NE(text.find("\r\n\"星河 晨光 夏季新款\"\"纯棉\"\"短袖T恤 男·女同款\","),
              std::string::npos);
    EXPECT_NE(text.find(",123456,0,2,,1,0,0,"), std::string::npos) << "num_id in its column";
    EXPECT_NE(result.out.find("1 item"), std::string::npos);
}

TEST_F(OfferCommandTest, WritesAnAlibabaPackageInUtf16) {
    m_market.serve("/offer/77.html", page(test::readFixture("detail/alibaba_price_range.html")));
    const fs::path package = m_dir / "out.csv";

    const ProcessResult result = run("offer 77 --kind 4 --out '" + package.string() + "'");

    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string bytes = slurp(package);
    ASSERT_GT(bytes.size(), 1088U);
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    // The row's CR LF in UTF-16LE, then the closing 16-bit zero.
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\r\0\n\0\0\0", 6));
}

TEST_F(OfferCommandTest, RefusesWhatGivesNoItem) {
    m_market.serve("/offer/5.html", page(test::toGbk("<html>已下架</html>")));
    const fs::path package = m_dir / "out.csv";

    const ProcessResult noTitle = run("offer 5 --out '" + package.string() + "'");
    EXPECT_NE(noTitle.exitCode, 0);
    EXPECT_NE(noTitle.err.find("no title"), std::string::npos) << noTitle.err;

    const ProcessResult notAnId = run("offer '../5' --out '" + package.string() + "'");
    EXPECT_NE(notAnId.exitCode, 0);

    EXPECT_FALSE(fs::exists(package));
    EXPECT_EQ(run("offer 5 --kind 3").exitCode, 2);
    EXPECT_EQ(run("nonsense").exitCode, 2);
}

}  // namespace
}  // namespace quobix
