// The seller's files under folders with Chinese names (a Chinese user name, a folder named
// after a shop): the list file, the kept list, the settings and the Spreadsheet view's
// workbook, written and read back by their UTF-8 names, and every message naming them in the
// same characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "collect/item_list_file.h"
#include "collect/item_list_store.h"
#include "collect/spreadsheet_view.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// The names in `folder`, as UTF-8 text.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(utf8Of(entry.path().filename()));
    }
    return names;
}

class ChineseFolders : public ::testing::Test {
protected:
    ChineseFolders() { fs::create_directories(m_shop); }

    test::TempFolder m_temp;
    const std::string m_shopText = utf8Of(m_temp.path()) + "/张三的店铺（女装）";
    const fs::path m_shop = pathOfUtf8(m_shopText);
    ItemList m_list;
};

TEST_F(ChineseFolders, AListFileIsExportedImportedAndNamedInItsOwnCharacters) {
    m_list.append({ItemRow{"连衣裙", "9.9", "https://a/1", "101"}});
    const fs::path file = pathOfUtf8(m_shopText + "/宝贝列表.txt");
    ASSERT_TRUE(exportItemList(m_list, file));
    EXPECT_EQ(namesIn(m_shop), std::vector<std::string>{"宝贝列表.txt"});

    ItemList imported;
    const auto done = importItemList(imported, file);
    ASSERT_TRUE(done) << done.failure().message;
    ASSERT_EQ(imported.rows().size(), 1U);
    EXPECT_EQ(imported.rows()[0].name, "连衣裙");
    const auto read = readItemListFile(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->rows, 1U);

    // What goes wrong names the file as the seller typed it.
    const auto missing = importItemList(imported, pathOfUtf8(m_shopText + "/没有的列表.txt"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.failure().message.find(m_shopText + "/没有的列表.txt"), std::string::npos)
        << missing.failure().message;
    const auto refusal = listFolderRefusal(pathOfUtf8(m_shopText + "/没有的文件夹/列表.txt"));
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->message.find("没有的文件夹"), std::string::npos) << refusal->message;
}

TEST_F(ChineseFolders, TheOptionsFolderKeepsTheSettingsAndTheList) {
    const fs::path options = optionsFolder(m_temp.path(), m_shop);
    EXPECT_EQ(options, m_shop);
    EXPECT_FALSE(optionsFolderRefusal(m_shop));

    SettingsFile settings(settingsFilePath(options));
    ASSERT_TRUE(settings.write(kSectionSave, kKeyPackageKind, "4"));
    EXPECT_EQ(SettingsFile(settingsFilePath(m_shop)).read(kSectionSave, kKeyPackageKind), "4");

    m_list.append({ItemRow{"卫衣", "", "https://a/2", "102"}});
    ItemListStore kept(m_list, keptItemListPath(options));
    ASSERT_TRUE(kept.load());
    ASSERT_TRUE(kept.save());
    ItemList again;
    ItemListStore reread(again, keptItemListPath(m_shop));
    ASSERT_TRUE(reread.load());
    ASSERT_EQ(again.rows().size(), 1U);
    EXPECT_EQ(again.rows()[0].name, "卫衣");

    const std::vector<std::string> names = namesIn(m_shop);
    EXPECT_NE(std::find(names.begin(), names.end(), kSettingsFileName), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), kKeptItemListName), names.end());

    // The Spreadsheet view's workbook, made in the options folder (a folder of its own,
    // created when missing).
    const SpreadsheetResult sheet =
        writeSpreadsheetView(m_list.rows(), pathOfUtf8(m_shopText + "/表格"));
    ASSERT_TRUE(sheet.ok) << sheet.message.text;
    EXPECT_EQ(namesIn(pathOfUtf8(m_shopText + "/表格")), std::vector<std::string>{"temp.xlsx"});
    EXPECT_TRUE(test::readBytes(pathOfUtf8(m_shopText + "/表格/temp.xlsx")).starts_with("PK"));

    const auto refusal = optionsFolderRefusal(pathOfUtf8(m_shopText + "/旧配置"));
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->message.find(m_shopText + "/旧配置"), std::string::npos) << refusal->message;
}

}  // namespace
}  // namespace quobix
