// The command line keeps the options folder's cookies.txt as the desktop program does: the
// login found there stays, and a cookie the marketplace sets during the command is added.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test.h"
#include "support/files.h"
#include "support/web_test_helpers.h"
#include "text/encoding.h"
#include "web/cookie_store.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

using CookieFileTest = CliTest;

// Both commands that fetch an offer page go through the same round: a file holding just the login,
// one run, then a look at the request sent and at the file.
TEST_F(CookieFileTest, CookiesSetDuringACommandAreInTheFileAfterIt) {
    const std::string pageBody = toGbk(
        "<html><head><meta name=\"description\" content=\"。这是宝贝100001的详细页面。颜色:红色，。"
        "我们还为\" /></head></html>");
    m_market.serve("/offer/100001.html",
                   page(pageBody, {{"Set-Cookie", "visit=fresh; Path=/; HttpOnly"}}));
    const fs::path cookieFile = optionsDir() / "cookies.txt";
    const fs::path list = m_dir / "list.txt";
    const fs::path package = m_dir / "out.csv";
    // Both commands write the same package, so the harvest needs --overwrite after the offer
    // command has made it. The list file matters to the harvest only.
    const std::vector<std::vector<std::string>> commands{
        {"offer", "100001", "--kind", "5", "--out", package.string(), "--options",
         optionsDir().string()},
        {"harvest", "--list", list.string(), "--out", package.string(), "--overwrite", "--kind",
         "5", "--options", optionsDir().string()},
    };
    for (const auto& words : commands) {
        SCOPED_TRACE(words.front());
        web::Cookie login;
        // The domain has to match the host the fake is reached at, or the cookie would not go out
        // with the request.
        login.domain = "127.0.0.1";
        login.name = "login";
        login.value = "kept";
        // The file starts again from the login alone. Otherwise the visit cookie saved by the
        // first command would satisfy the check for the second.
        std::ofstream(cookieFile, std::ios::binary | std::ios::trunc)
            << web::toNetscapeLine(login) << "\n";
        std::ofstream(list, std::ios::binary | std::ios::trunc)
            << toGbk("宝贝100001||100001||9.5||https://detail.1688.com/offer/100001.html\r\n");

        const ProcessResult result = run(words);

        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The login went out with the request, and both cookies are in the file.
        ASSERT_FALSE(m_market.requestsTo("/offer/100001.html").empty());
        EXPECT_NE(
            m_market.requestsTo("/offer/100001.html").back().header("Cookie").find("login=kept"),
            std::string::npos);
        const std::string text = fileBytes(cookieFile);
        EXPECT_NE(text.find("\tlogin\tkept"), std::string::npos) << text;
        EXPECT_NE(text.find("\tvisit\tfresh"), std::string::npos) << text;
        struct stat info {};
        ASSERT_EQ(::stat(cookieFile.c_str(), &info), 0);
        // The file holds a login, so its owner alone may read or write it. The mask drops the file
        // type bits that st_mode also carries.
        EXPECT_EQ(info.st_mode & 0777, 0600U);
        // Without this, the next round's requests could include one sent by the earlier command.
        m_market.clearRequests();
    }
}

}  // namespace
}  // namespace quobix::test
