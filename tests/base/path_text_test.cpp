#include "base/path_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// A name as the program holds it (UTF-8) and as the system's wide calls must see it.
struct NameCase {
    const char* what;
    std::string utf8;
    std::u16string utf16;
};

const std::vector<NameCase>& nameCases() {
    static const std::vector<NameCase> cases = {
        {"plain", "aliT1501234567.csv", u"aliT1501234567.csv"},
        {"a package folder", "Tavrel生成数据包", u"Tavrel生成数据包"},
        {"a title with full-width marks", "女装（夏季）连衣裙-101", u"女装（夏季）连衣裙-101"},
        {"outside the BMP", "\xF0\xA0\x80\x80宝贝", u"\U00020000宝贝"},
    };
    return cases;
}

TEST(PathText, NamesReachTheSystemAsTheirCharactersAndComeBackAsTheSameText) {
    for (const NameCase& name : nameCases()) {
        SCOPED_TRACE(name.what);
        EXPECT_EQ(pathOfUtf8(name.utf8).u16string(), name.utf16);
        EXPECT_EQ(utf8Of(fs::path(name.utf16)), name.utf8);
        EXPECT_EQ(utf8Of(pathOfUtf8(name.utf8)), name.utf8);
    }
    EXPECT_TRUE(pathOfUtf8("").empty());
    EXPECT_EQ(utf8Of(fs::path()), "");
}

TEST(PathText, FilesMadeUnderChineseFoldersAreListedAndReadByTheirUtf8Names) {
    const test::TempFolder temp;
    for (const NameCase& name : nameCases()) {
        SCOPED_TRACE(name.what);
        const fs::path folder = temp.path() / pathOfUtf8(name.utf8);
        fs::create_directories(folder);
        std::ofstream(folder / pathOfUtf8(name.utf8 + ".txt"), std::ios::binary) << name.what;

        std::vector<std::string> listed;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            listed.push_back(utf8Of(entry.path().filename()));
            EXPECT_EQ(entry.path().filename().u16string(), name.utf16 + u".txt");
        }
        EXPECT_EQ(listed, std::vector<std::string>{name.utf8 + ".txt"});
        std::ifstream in(pathOfUtf8(utf8Of(folder) + "/" + name.utf8 + ".txt"), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
                  name.what);
    }
}

TEST(PathText, GenericTextSeparatesWithSlashesOnEverySystem) {
    const fs::path file = pathOfUtf8("数据包") / pathOfUtf8("宝贝100001") / "a.jpg";
    EXPECT_EQ(genericUtf8Of(file), "数据包/宝贝100001/a.jpg");
    EXPECT_EQ(genericUtf8Of(pathOfUtf8("/home/卖家/图片")), "/home/卖家/图片");
}

TEST(PathText, MalformedTextStillNamesAPath) {
    // Bytes that are no UTF-8 (a GBK name read as UTF-8): a path all the same, never an
    // exception that would end the run.
    fs::path path;
    EXPECT_NO_THROW(path = pathOfUtf8("\xC5\xAE\xD7\xB0.csv"));
    EXPECT_TRUE(utf8Of(path).ends_with(".csv"));
}

}  // namespace
}  // namespace quobix
