/*
 * Runs derivePackageTexts over a table of paths: the directory keeps its closing separator, and
 * the name ends at the first dot after it, so "my.pkg.csv" gives "my".
 */
#include "package/package_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace quobix {
namespace {

TEST(PackagePaths, DirectoryAndPictureFolderName) {
    struct Case {
        std::string path;
        std::string directory;
        std::string name;
    };
    // A path without a separator has an empty directory. On Windows the last slash or backslash,
    // whichever comes later, ends it.
    const Case cases[] = {
        {"/x/my.pkg.csv", "/x/", "my"},
        {"/home/用户/Tavrel生成数据包/aliT1501234567.csv", "/home/用户/Tavrel生成数据包/",
         "aliT1501234567"},
        {"a.b.csv", "", "a"},
        {"/x/noextension", "/x/", "noextension"},
        {"/x/.csv", "/x/", ""},
        {"/x/", "/x/", ""},
        {"", "", ""},
#ifdef _WIN32
        {"D:\\x\\my.pkg.csv", "D:\\x\\", "my"},
        {"D:\\x/y\\z.csv", "D:\\x/y\\", "z"},
#endif
    };
    for (const Case& c : cases) {
        const PackageTexts texts = derivePackageTexts(c.path);
        EXPECT_EQ(texts.outputDirectory, c.directory) << c.path;
        EXPECT_EQ(texts.pictureFolderName, c.name) << c.path;
    }
    // The directory brings its own separator, so "/x/" and "my" join directly.
    EXPECT_EQ(derivePackageTexts("/x/my.pkg.csv").pictureFolderPath(), "/x/my");
}

}  // namespace
}  // namespace quobix
