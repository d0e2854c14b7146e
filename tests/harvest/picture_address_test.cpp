#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/system_paths.h"
#include "harvest/pictures/picture_names.h"

namespace quobix {
namespace {

TEST(DescriptionPictureAddress, NamesThePictureHereOrUnderTheImportingPCsFolder) {
    const std::string folder = joinPath(joinPath("", "home"), "aliT1");  // "/home/aliT1" here
    const std::string picture = joinPath(joinPath(folder, "连衣裙-101"), "a.jpg");
    std::string here = picture;
    for (char& c : here) {
        c = c == '\\' ? '/' : c;
    }
    struct Case {
        const char* name;
        std::string path;
        std::string root;
        std::string address;
    };
    const std::vector<Case> cases = {
        {"no root: the path here", picture, "", "file:///" + here.substr(1)},
        {"a Windows root", picture, "C:\\Users\\me\\Desktop\\aliT1",
         "file:///C:/Users/me/Desktop/aliT1/连衣裙-101/a.jpg"},
        {"a trailing separator is not doubled", picture, "D:\\pics\\",
         "file:///D:/pics/连衣裙-101/a.jpg"},
        {"a POSIX root", picture, "/srv/pics", "file:///srv/pics/连衣裙-101/a.jpg"},
        {"a picture outside the folder keeps its path", joinPath("", "elsewhere.jpg"), "D:\\pics",
         "file:///elsewhere.jpg"},
        {"a folder that only starts the same is not the folder",
         folder + "2" + kPathSeparator + "b.jpg", "D:\\pics",
         "file:///" + here.substr(1, folder.size() - 1) + "2/b.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(descriptionPictureAddress(c.path, folder, c.root), c.address);
    }
}

}  // namespace
}  // namespace quobix
