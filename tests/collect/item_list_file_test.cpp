#include "collect/item_list_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

#include "support/temp_folder.h"
#include "text/encoding.h"

namespace quobix {
namespace {

// The list file as a run leaves it: the lines of the rows it took out go.
std::string remaining(const ItemListFileRead& read, const std::vector<ItemRow>& left) {
    return itemListFileWithout(read, takenItemRows(read.itemRows(), left));
}

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

TEST(ItemListFile, ExportWritesGbkLinesInFileFieldOrder) {
    TempFolder dir;
    ItemList list;
    list.append({ItemRow{"  名称", "9.9", "https://a/1", "101"},
                 ItemRow{"宝贝", "", "https://a/2", "102"}});
    const auto result = exportItemList(list, dir / "list.txt");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rows, 2u);
    EXPECT_EQ(result->message.text, "宝贝列表已经成功导出！");
    EXPECT_EQ(result->message.title, "信息：");
    // name||ID||price||address; the first name keeps its leading spaces.
    EXPECT_EQ(readBytes(dir / "list.txt"),
              "  \xC3\xFB\xB3\xC6||101||9.9||https://a/1\r\n"
              "\xB1\xA6\xB1\xB4||102||||https://a/2\r\n");
}

TEST(ItemListFile, ExportThenImportKeepsEveryRow) {
    TempFolder dir;
    ItemList list;
    const std::vector<ItemRow> rows{
        ItemRow{"连衣裙 夏季", "35.00", "https://detail.example/offer/101.html", "101"},
        ItemRow{"no address", "1.00", "", "102"},  // its line ends with the separator
        ItemRow{"  𠀀 four bytes", "", "", ""},    // GB18030 writes what GBK lacks
        ItemRow{"", "", "https://a/103", "103"},
        ItemRow{"皘字", "", "https://a/104", ""},  // GBK bytes B0 7C: a "|" inside a character
    };
    list.append(rows);
    ASSERT_TRUE(exportItemList(list, dir / "list.txt"));

    ItemList imported;
    imported.append(ItemRow{"old", "", "x", "1"});
    const auto result = importItemList(imported, dir / "list.txt");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message.text, "已经成功导入宝贝列表！");
    EXPECT_EQ(result->message.title, "温馨提示：");
    EXPECT_EQ(result->rows, rows.size());
    EXPECT_EQ(result->skippedLines, 0u);
    EXPECT_EQ(imported.rows(), rows);
}

// Whatever row the writer is given, its line reads back as a row: the row itself, or, where
// a field would break the line, the row with "｜" for "|" and a space for a line break.
TEST(ItemListFile, EveryLineTheWriterWritesReadsBackAsARow) {
    const struct {
        ItemRow row;
        ItemRow readBack;
    } cases[] = {
        {{"a||b", "1", "x", "7"}, {"a｜｜b", "1", "x", "7"}},
        {{"name|", "1", "x", "7"}, {"name｜", "1", "x", "7"}},     // would move the separator
        {{"|name", "|1", "|x", "7"}, {"|name", "|1", "|x", "7"}},  // a field's leading "|" stays
        {{"two\r\nlines", "1", "x\n", "7"}, {"two  lines", "1", "x ", "7"}},
        {{"ends in CR", "1", "x\r", "7"}, {"ends in CR", "1", "x\r", "7"}},  // before CR LF
        {{"a|b", "1", "x|y", "7"}, {"a|b", "1", "x|y", "7"}},  // a lone "|" is harmless
        {{"", "", "", ""}, {"", "", "", ""}},
        {{"€ 皘 𠀀", "", "", "7"}, {"€ 皘 𠀀", "", "", "7"}},
    };
    for (const auto& [row, readBack] : cases) {
        SCOPED_TRACE(row.name);
        const ParsedItemList parsed = parseItemListFile(itemListFileBytes({row, readBack}));
        EXPECT_EQ(parsed.rows, (std::vector<ItemRow>{readBack, readBack}));
        EXPECT_EQ(parsed.skippedLines, 0u);
    }
}

TEST(ItemListFile, ImportLineRules) {
    const std::string gbkName = "\xC3\xFB\xB3\xC6";  // 名称
    const std::string bytes =
        gbkName +
        "||1||2.5||https://a/1\r\n"           // CR LF line
        "five||2||3||https://a/2||extra\r\n"  // a name with "||": five fields, skipped
        "three||3||4\r\n"                     // skipped
        "five||2||3||https://a/2||\r\n"       // an empty fifth field is a field: skipped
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
    EXPECT_EQ(parsed.skippedLines, 4u);
}

TEST(ItemListFile, ImportOfAFileWithoutRowsKeepsTheListAndSaysSo) {
    TempFolder dir;
    writeBytes(dir / "list.txt", "nothing here\r\na||b\r\n");
    ItemList list;
    list.append(
        {ItemRow{"old", "", "x", "1"}, ItemRow{"b", "", "y", "2"}, ItemRow{"c", "", "z", "3"}});
    const auto result = importItemList(list, dir / "list.txt");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure().kind, FailureKind::Invalid);
    EXPECT_NE(result.failure().message.find("没有找到宝贝"), std::string::npos);
    EXPECT_EQ(list.rowCount(), 3u);
}

TEST(ItemListFile, Utf8ListFilesImportWithTheirChineseNames) {
    const std::string line = "纯棉T恤||6001||9.5||https://detail.1688.com/offer/6001.html\r\n";
    struct Case {
        std::string bytes;
        const char* what;
    };
    const Case cases[] = {
        {std::string(kUtf8ByteOrderMark) + line, "UTF-8 with its byte-order mark"},
        {line, "UTF-8 without one"},
        {utf8ToGbk(line), "GBK"},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        writeBytes(dir / "list.txt", c.bytes);
        ItemList list;
        const auto result = importItemList(list, dir / "list.txt");
        ASSERT_TRUE(result) << c.what;
        ASSERT_EQ(list.rowCount(), 1u) << c.what;
        EXPECT_EQ(list.row(0).name, "纯棉T恤") << c.what;
        EXPECT_EQ(list.row(0).id, "6001") << c.what;
    }
    EXPECT_FALSE(isUtf8ListFile("plain||1||2||http://a\r\n"));
}

TEST(ItemListFile, FailuresLeaveTheListAndSayWhy) {
    TempFolder dir;
    ItemList list;
    list.append(ItemRow{"old", "", "x", "1"});

    const auto missing = importItemList(list, dir / "missing.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().kind, FailureKind::Missing);
    EXPECT_EQ(missing.failure().message,
              "宝贝列表没有导入：无法读取文件 " + (dir / "missing.txt").string());
    EXPECT_EQ(list.rowCount(), 1u);

    writeBytes(dir / "list.txt", "a||1||2||https://a/1\r\n");
    list.setLocked(true);
    const auto locked = importItemList(list, dir / "list.txt");
    ASSERT_FALSE(locked);
    EXPECT_EQ(locked.failure().message, "正在生成数据包，宝贝列表暂时不能导入！");
    EXPECT_EQ(list.row(0).name, "old");
    list.setLocked(false);

    std::filesystem::create_directories(dir / "folder.txt");
    const auto unwritable = exportItemList(list, dir / "folder.txt");
    ASSERT_FALSE(unwritable);
    EXPECT_EQ(unwritable.failure().kind, FailureKind::Unwritable);
    EXPECT_TRUE(unwritable.failure().message.starts_with("宝贝列表没有导出：无法写入文件 "));
}

// The seller's own lines, as odd as they come: whatever the run does not take goes back
// exactly as it was read.
TEST(ItemListFile, LinesNotTakenGoBackByteForByte) {
    const std::string lines[] = {
        "  \xC3\xFB leading spaces||101||1.5||https://a/1\r\n",
        "bad GBK \x81\x20 and \xFF||102||||https://a/2\r\n",     // invalid pairs
        "four bytes \x95\x32\x82\x36||103||2||https://a/3\r\n",  // GB18030 U+20000
        "empty address||104||3||\r\n",
        "empty id||||4||https://a/5\r\n",
        "\r\n",                                        // blank line
        "name with || inside||105||5||https://a/6\n",  // not a row
        "taken||106||6||https://a/7\r\n",
        "lf only||107||7||https://a/8\n",
        "no end||108||8||https://a/9",
    };
    std::string file;
    for (const std::string& line : lines) {
        file += line;
    }
    TempFolder dir;
    writeBytes(dir / "list.txt", file);
    const Result<ItemListFileRead> readFile = readItemListFile(dir / "list.txt");
    ASSERT_TRUE(readFile);
    const ItemListFileRead& read = *readFile;
    EXPECT_EQ(read.byteCount, file.size());
    EXPECT_EQ(read.rows, 8u);
    EXPECT_EQ(read.skippedLines, 2u);
    EXPECT_EQ(read.firstBadLine, 7u);
    const std::vector<ItemRow> rows = read.itemRows();
    EXPECT_EQ(rows[0].name, "  名 leading spaces");
    EXPECT_EQ(rows[2].name, "four bytes 𠀀");
    EXPECT_EQ(rows[3], (ItemRow{"empty address", "3", "", "104"}));

    // Nothing taken: the same bytes.
    EXPECT_EQ(remaining(read, rows), file);

    // Rows 106 and 108 taken; the empty-ID row stays although the run never had it.
    std::vector<ItemRow> left;
    for (const ItemRow& row : rows) {
        if (row.id != "106" && row.id != "108" && !row.id.empty()) {
            left.push_back(row);
        }
    }
    std::string expected;
    for (const std::string& line : lines) {
        if (!line.starts_with("taken") && !line.starts_with("no end")) {
            expected += line;
        }
    }
    EXPECT_EQ(remaining(read, left), expected);

    // The last line, without a line end, gets one when a line follows it.
    left.push_back(rows[7]);
    EXPECT_EQ(remaining(read, left), expected + lines[9]);
    std::vector<ItemRow> withoutFirst(left.begin() + 1, left.end());
    EXPECT_EQ(remaining(read, withoutFirst), expected.substr(lines[0].size()) + lines[9]);
}

TEST(ItemListFile, TwoEqualRowsLeaveAsManyLinesAsRowsAreLeft) {
    TempFolder dir;
    writeBytes(dir / "list.txt", "same||1||||x\r\nsame||1||||x\r\nother||2||||y\r\n");
    const Result<ItemListFileRead> read = readItemListFile(dir / "list.txt");
    ASSERT_TRUE(read);
    EXPECT_EQ(remaining(*read, {ItemRow{"same", "", "x", "1"}}), "same||1||||x\r\n");
}

TEST(ItemListFile, TheReaderRefusesBeforeHoldingTooMuch) {
    TempFolder dir;
    std::string rows;
    for (int i = 0; i < 11; ++i) {
        rows += "n||" + std::to_string(i) + "||||\r\n";
    }
    writeBytes(dir / "rows.txt", rows);
    const auto kindOf = [](const Result<ItemListFileRead>& read) {
        return read ? std::optional<FailureKind>() : read.failure().kind;
    };
    EXPECT_EQ(kindOf(readItemListFile(dir / "rows.txt", 11)), std::nullopt);
    EXPECT_EQ(kindOf(readItemListFile(dir / "rows.txt", 10)), FailureKind::OverLimit);
    // Blank lines and other lines are no rows and count only towards the size.
    writeBytes(dir / "blank.txt", std::string(100, '\n') + "n||1||||\r\n");
    EXPECT_EQ(kindOf(readItemListFile(dir / "blank.txt", 1)), std::nullopt);

    EXPECT_EQ(kindOf(readItemListFile(dir / "rows.txt", 100, rows.size() - 1)),
              FailureKind::TooLarge);
    // A device or a pipe is no list, and is not waited on.
    std::filesystem::create_symlink("/dev/zero", dir / "zero.txt");
    EXPECT_EQ(kindOf(readItemListFile(dir / "zero.txt", 100, 1u << 20)), FailureKind::Unreadable);
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    EXPECT_EQ(kindOf(readItemListFile(dir / "pipe.txt")), FailureKind::Unreadable);
    std::filesystem::create_directories(dir / "folder.txt");
    EXPECT_EQ(kindOf(readItemListFile(dir / "folder.txt")), FailureKind::Unreadable);
    EXPECT_EQ(kindOf(readItemListFile(dir / "missing.txt")), FailureKind::Missing);

    ItemList list;
    list.append(ItemRow{"old", "", "x", "1"});
    std::filesystem::resize_file(dir / "rows.txt", kMaxItemListFileBytes + 1);  // sparse
    const auto import = importItemList(list, dir / "rows.txt");
    ASSERT_FALSE(import);
    EXPECT_EQ(import.failure().kind, FailureKind::TooLarge);
    EXPECT_NE(import.failure().message.find("太大"), std::string::npos);
    EXPECT_EQ(list.rowCount(), 1u);
}

TEST(ItemListFile, ExportOfAnEmptyListDoesNothing) {
    TempFolder dir;
    ItemList list;
    const auto result = exportItemList(list, dir / "list.txt");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rows, 0u);
    EXPECT_EQ(result->message.text, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "list.txt"));
}

}  // namespace
}  // namespace quobix
