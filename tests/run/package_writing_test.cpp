// The one way from finished item records to the written package file: the links of the
// descriptions, then the writer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/package_finishing.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

// Writes item records to a package file in a temporary folder and compares the bytes on disk with
// renderPackage of the records as they should read afterwards. The items made here carry a link,
// so a description left as it was would show as a difference in bytes. The first test writes two
// items, then appends a third to the same file, so its second half builds on what its first half
// left. The second test aims at a path no file can have.
ItemRecord linkedItem(const std::string& title) {
    ItemRecord item;
    item.title = title;
    item.description = R"(<p><a href="http://shop/x">店铺</a></p>)";
    return item;
}

TEST(PackageWriting, TheItemsGoInTheirOrderWithTheirLinksHandled) {
    test::TempFolder folder;
    const std::string path = (folder / "aliT1.csv").string();
    PackageChoices choices;
    choices.links = {HyperlinkMode::Remove, "", false};
    std::vector<std::string> log;
    // Starts as true so that a callback that is never called fails the check too.
    bool fileThereWhenWriting = true;
    const std::vector<ItemRecord> items{linkedItem("一"), linkedItem("二")};

    const Status written = writeItemPackage(
        path, items, choices, [&log](std::string_view line) { log.emplace_back(line); },
        [&](const PackageWriting&) {
            fileThereWhenWriting = std::filesystem::exists(path);
            log.emplace_back("writing");
        });

    ASSERT_TRUE(written) << written.failure().message;
    EXPECT_FALSE(fileThereWhenWriting);
    EXPECT_EQ(log, (std::vector<std::string>{std::string(kLinkHandlingStartMessage),
                                             std::string(kLinkHandlingDoneMessage), "writing"}));
    std::vector<ItemRecord> handled = items;
    // The link goes and its text stays. The originals in `items` are const and still hold the
    // link.
    for (ItemRecord& item : handled) {
        item.description = "<p>店铺</p>";
    }
    EXPECT_EQ(test::readBytes(path), renderPackage(handled, PackageKind::Taobao));

    // Appended: the second write's rows follow the first's under the one header.
    choices.write = PackageWrite::Append;
    ASSERT_TRUE(writeItemPackage(path, {linkedItem("三")}, choices, {}));
    std::vector<ItemRecord> all = handled;
    // The items differ in nothing but their title, so a renamed copy of a handled one is what the
    // third should become.
    all.push_back(handled[0]);
    all.back().title = "三";
    EXPECT_EQ(test::readBytes(path), renderPackage(all, PackageKind::Taobao));
}

TEST(PackageWriting, AFileThatCannotBeWrittenFailsAsTheWriterSays) {
    test::TempFolder folder;
    // A plain file stands where the path needs a folder, so opening fails whatever rights the test
    // runs with.
    test::writeBytes(folder / "plain", "a file, not a folder");
    const Status written = writeItemPackage((folder / "plain" / "a.csv").string(),
                                            {linkedItem("一")}, PackageChoices{}, {});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().kind, FailureKind::Unwritable);
    EXPECT_NE(written.failure().message.find("数据包文件没有写成："), std::string::npos);
}

}  // namespace
}  // namespace quobix
