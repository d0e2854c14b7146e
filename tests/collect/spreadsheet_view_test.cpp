/*
 * Checks the workbook written for viewing the item list in a spreadsheet program. The first test
 * writes two rows, unpacks the result with Python and searches the XML parts for the texts, cells
 * and number format, which avoids the need for a workbook reader. The second makes the write fail
 * and checks what the result then reports. Both work in a temporary folder of their own.
 */
#include "collect/spreadsheet_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "support/temp_folder.h"

namespace quobix {
namespace {

using test::readBytes;
using test::TempFolder;
using test::writeBytes;

// Members of a zip file, read with python3's zipfile (python3 is part of the setup), in one
// run because starting the interpreter is the slow part.
std::map<std::string, std::string> zipMembers(const std::filesystem::path& zip,
                                              const std::vector<std::string>& members) {
    // The script writes a zero byte after each member as a separator. The path and the names are
    // put between single quotes for the shell, so they must not contain one themselves.
    std::string command =
        "python3 -c \"import sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); "
        "[sys.stdout.buffer.write(z.read(m) + bytes(1)) for m in sys.argv[2:]]\" '" +
        zip.string() + "'";
    for (const std::string& member : members) {
        command += " '" + member + "'";
    }
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        ::pclose(pipe);
    }
    std::map<std::string, std::string> found;
    std::size_t start = 0;
    for (const std::string& member : members) {
        const std::size_t end = out.find('\0', start);
        // A member without its closing zero byte was not written completely. It and those after it
        // stay out of the map, and the caller's searches then fail on an empty string.
        if (end == std::string::npos) {
            break;
        }
        found[member] = out.substr(start, end - start);
        start = end + 1;
    }
    return found;
}

TEST(SpreadsheetView, WritesAWorkbookWithATextHeaderAndTheRows) {
    TempFolder dir;
    // Takes the target name beforehand, so the write has to replace an existing file.
    writeBytes(dir / "temp.xlsx", "an older file");
    // The first row has characters that XML must escape and an id whose leading zeros a number
    // cell would lose; the second has an empty price.
    const std::vector<ItemRow> rows{
        ItemRow{"连衣裙 <夏季> & 新款", "35.00", "https://detail.example/offer/101.html", "00101"},
        ItemRow{"衬衫", "", "https://a/2", "102"},
    };
    const SpreadsheetResult result = writeSpreadsheetView(rows, dir.path());
    ASSERT_TRUE(result.ok) << result.message.text;
    EXPECT_EQ(result.file, dir / "temp.xlsx");
    EXPECT_TRUE(readBytes(result.file).starts_with("PK"));

    auto members = zipMembers(
        result.file, {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", "xl/styles.xml"});
    const std::string& strings = members["xl/sharedStrings.xml"];
    for (const char* text :
         {"宝贝名称", "宝贝价格", "宝贝地址", "<t>id</t>", "连衣裙 &lt;夏季&gt; &amp; 新款",
          "35.00", "00101", "衬衫", "https://a/2", "<t>102</t>"}) {
        EXPECT_NE(strings.find(text), std::string::npos) << text << " in " << strings;
    }
    const std::string& sheet = members["xl/worksheets/sheet1.xml"];
    // Every value is a string cell, ids and prices included; the empty price is still a
    // formatted cell.
    for (const char* cell : {"r=\"A1\"", "r=\"D1\"", "r=\"D2\"", "r=\"B3\"", "r=\"D3\""}) {
        EXPECT_NE(sheet.find(cell), std::string::npos) << cell;
    }
    // This is how the id 00101 would look as a number. A string cell holds an index into the
    // shared strings, and two rows have far too few of them to reach 101.
    EXPECT_EQ(sheet.find("<v>101</v>"), std::string::npos);
    // The header and two rows end at row 3.
    EXPECT_EQ(sheet.find("r=\"A4\""), std::string::npos);
    // The text format "@" is the built-in number format 49.
    EXPECT_NE(members["xl/styles.xml"].find("<xf numFmtId=\"49\""), std::string::npos);

    // Nothing but the workbook is left in the folder.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

TEST(SpreadsheetView, FailureKeepsNoStaleWorkbookAsTheResult) {
    TempFolder dir;
    // A plain file stands where the folder is expected, so no workbook can be created below it.
    writeBytes(dir / "not-a-folder", "x");
    const SpreadsheetResult result =
        writeSpreadsheetView({ItemRow{"a", "", "b", "1"}}, dir / "not-a-folder");
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.message.isError);
    EXPECT_TRUE(result.file.empty());
}

}  // namespace
}  // namespace quobix
