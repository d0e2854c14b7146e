// Collecting from pages saved from a browser into a list file, both named by the seller in
// Chinese: the names the program holds as text reach the system as their characters.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/path_text.h"
#include "collect/item_list_file.h"
#include "session/collecting.h"
#include "shell/run_log.h"
#include "support/fake_marketplace.h"
#include "support/temp_folder.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

TEST(SavedPagesCollect, AChineseSavedPageGoesIntoAChineseListFile) {
    const TempFolder temp;
    const std::string shop = utf8Of(temp.path()) + "/店铺（女装）";
    fs::create_directories(pathOfUtf8(shop));
    writeBytes(pathOfUtf8(shop + "/保存的页面.html"), readFixture("listing/plain.html"));
    MemoryRunLog log;

    const Result<ListFileCollected> collected =
        collectIntoListFile({.listFile = pathOfUtf8(shop + "/宝贝列表.txt"),
                             .requests = {},
                             .savedPages = {shop + "/保存的页面.html"},
                             .settings = {.hosts = Hosts(), .log = log}});

    ASSERT_TRUE(collected) << collected.failure().message;
    EXPECT_EQ(collected->added, 3U);
    const Result<ItemListFileRead> read = readItemListFile(pathOfUtf8(shop + "/宝贝列表.txt"));
    ASSERT_TRUE(read) << read.failure().message;
    EXPECT_EQ(read->rows, 3U);
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().find(shop + "/保存的页面.html"), std::string::npos)
        << log.lines().front();
}

}  // namespace
}  // namespace quobix::test
