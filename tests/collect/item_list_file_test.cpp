#include "collect/item_list_file.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace quobix {
namespace {

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

TEST(ItemListFile, ExportWritesGbkLinesInFileFieldOrder) {
    TempFolder dir;
    ItemList list;
    list.append({ItemRow{"  名称", "9.9", "https://a/1", "101"},
                 ItemRow{"宝贝", "", "https://a/2", "102"}});
    const auto result = exportItemList(list, dir / "list.txt");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.rows, 2u);
    EXPECT_EQ(result.message.text, "宝贝列表已经成功导出！");
    EXPECT_EQ(result.message.title, "信息：");
    // name||ID||price||address; the first name's leading spaces go with the whole-text trim.
    EXPECT_EQ(readBytes(dir / "list.txt"),
              "\xC3\xFB\xB3\xC6||101||9.9||https://a/1\r\n"
              "\xB1\xA6\xB1\xB4||102||||https://a/2\r\n");
}

TEST(ItemListFile, ExportThenImportKeepsRowsThatHaveAnAddress) {
    TempFolder dir;
    ItemList list;
    const std::vector<ItemRow> rows{
        ItemRow{"连衣裙 夏季", "35.00", "https://detail.example/offer/101.html", "101"},
        ItemRow{"no address", "1.00", "", "102"},  // its line ends with the separator
        ItemRow{"", "", "https://a/103", "103"},
        ItemRow{"皘字", "", "https://a/104", ""},  // GBK bytes B0 7C: a "|" inside a character
    };
    list.append(rows);
    ASSERT_TRUE(exportItemList(list, dir / "list.txt").ok);

    ItemList imported;
    imported.append(ItemRow{"old", "", "x", "1"});
    const auto result = importItemList(imported, dir / "list.txt");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message.text, "已经成功导入宝贝列表！");
    EXPECT_EQ(result.message.title, "温馨提示：");
    EXPECT_EQ(result.rows, 3u);
    EXPECT_EQ(result.skippedLines, 1u);
    EXPECT_EQ(imported.rows(), (std::vector<ItemRow>{rows[0], rows[2], rows[3]}));
}

TEST(ItemListFile, ImportLineRules) {
    const std::string gbkName = "\xC3\xFB\xB3\xC6";  // 名称
    const std::string bytes =
        gbkName +
        "||1||2.5||https://a/1\r\n"           // CR LF line
        "five||2||3||https://a/2||extra\r\n"  // a name with "||": five fields, skipped
        "three||3||4\r\n"                     // skipped
        "\r\n"                                // empty line, skipped
        "lf||4||||https://a/4\n"              // LF only, empty price kept
        "cr in||5||6||https://a/5\rmid\n"     // a CR that is not before LF stays
        "last||6||7||https://a/6\r";          // no final LF
    const ParsedItemList parsed = parseItemListFile(bytes);
    ASSERT_EQ(parsed.rows.size(), 4u);
    EXPECT_EQ(parsed.rows[0], (ItemRow{"名称", "2.5", "https://a/1", "1"}));
    EXPECT_EQ(parsed.rows[1], (ItemRow{"lf", "", "https://a/4", "4"}));
    EXPECT_EQ(parsed.rows[2], (ItemRow{"cr in", "6", "https://a/5\rmid", "5"}));
    EXPECT_EQ(parsed.rows[3], (ItemRow{"last", "7", "https://a/6", "6"}));
    EXPECT_EQ(parsed.skippedLines, 3u);
}

TEST(ItemListFile, ImportOfAFileWithoutRowsEmptiesTheList) {
    TempFolder dir;
    writeBytes(dir / "list.txt", "nothing here\r\na||b\r\n");
    ItemList list;
    list.append(ItemRow{"old", "", "x", "1"});
    const auto result = importItemList(list, dir / "list.txt");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message.text, "已经成功导入宝贝列表！");
    EXPECT_TRUE(list.empty());
}

TEST(ItemListFile, FailuresLeaveTheListAndSayWhy) {
    TempFolder dir;
    ItemList list;
    list.append(ItemRow{"old", "", "x", "1"});

    const auto missing = importItemList(list, dir / "missing.txt");
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.message.isError);
    EXPECT_NE(missing.message.text.find("missing.txt"), std::string::npos);
    EXPECT_EQ(list.rowCount(), 1u);

    writeBytes(dir / "list.txt", "a||1||2||https://a/1\r\n");
    list.setLocked(true);
    const auto locked = importItemList(list, dir / "list.txt");
    EXPECT_FALSE(locked.ok);
    EXPECT_TRUE(locked.message.isError);
    EXPECT_EQ(list.row(0).name, "old");
    list.setLocked(false);

    std::filesystem::create_directories(dir / "folder.txt");
    const auto unwritable = exportItemList(list, dir / "folder.txt");
    EXPECT_FALSE(unwritable.ok);
    EXPECT_TRUE(unwritable.message.isError);
    EXPECT_NE(unwritable.message.text, "宝贝列表已经成功导出！");
}

TEST(ItemListFile, ExportOfAnEmptyListDoesNothing) {
    TempFolder dir;
    ItemList list;
    const auto result = exportItemList(list, dir / "list.txt");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message.text, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "list.txt"));
}

}  // namespace
}  // namespace quobix
