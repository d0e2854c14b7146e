// A whole run into a package with a Chinese name, in a folder with a Chinese name, of an
// offer with a Chinese title: the package, its picture folder, the folder named after the
// title and every picture are on disk under the very characters the program holds, and
// each is read back by its UTF-8 name.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "harvest/pictures/picture_names.h"
#include "run_fixture.h"
#include "text/strings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

class ChineseFoldersRunTest : public RunTest {
protected:
    void servePicture(const std::string& path, std::string bytes) {
        FakeResponse response;
        response.contentType = "image/jpeg";
        response.body = bytes;
        m_market.serve(path, response);
        m_served[m_market.origin() + path] = std::move(bytes);
    }

    std::map<std::string, std::string> m_served;  // by address
};

// The names under `folder`, as UTF-8 text relative to it with '/' between the parts.
std::set<std::string> namesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        names.insert(genericUtf8Of(entry.path().lexically_relative(folder)));
    }
    return names;
}

TEST_F(ChineseFoldersRunTest, EveryFileIsWrittenAndReadBackByItsUtf8Name) {
    const std::string folderText = utf8Of(m_dir) + "/张三的数据包";
    m_package = pathOfUtf8(folderText + "/女装（夏季）.csv");
    const std::string title = "连衣裙 夏季新款";
    PicturedOffer offer;
    offer.title = title;
    offer.descriptionAddress = m_market.origin() + "/desc/100001.js";
    offer.mainPictures = {m_market.origin() + "/pic/main1.jpg"};
    offer.colourPictures = {{m_market.origin() + "/pic/red.jpg", "红色"}};
    servePicture("/pic/main1.jpg", fakeJpeg("main", 2000));
    servePicture("/pic/red.jpg", fakeJpeg("red", 1500));
    servePicture("/d/a.jpg", fakeJpeg("a", 9000));
    FakeResponse page;
    page.body = picturedOfferPage(offer);
    m_market.serve("/offer/100001.html", page);
    FakeResponse description;
    description.body = offerDetailsScript("<p><img src=\"" + m_market.origin() + "/d/a.jpg\"></p>");
    m_market.serve("/desc/100001.js", description);
    m_list.append(itemRows({"100001"}));
    m_options.setDownloadDescriptionPictures(true);
    fs::create_directories(m_package.parent_path());

    runToEnd();

    const std::vector<std::string> rows = packageRows(pathOfUtf8(folderText + "/女装（夏季）.csv"));
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string> fields = csvFields(rows[0]);
    ASSERT_EQ(fields.size(), 49U);
    EXPECT_EQ(fields[0], title);

    // The package and its picture folder, named after it; in that, the main and colour
    // pictures and the folder of the description's pictures, named after the title.
    const std::string descriptionFolder = "女装（夏季）/连衣裙夏季新款";  // without the space
    const std::string descriptionPicture =
        descriptionFolder + "/" + descriptionPictureName(m_market.origin() + "/d/a.jpg", "jpg");
    std::set<std::string> expected = {"女装（夏季）.csv", "女装（夏季）", descriptionFolder,
                                      descriptionPicture};
    std::map<std::string, std::string> bytesOf = {
        {descriptionPicture, m_served.at(m_market.origin() + "/d/a.jpg")}};
    const std::vector<std::string> entries = split(fields[28], "|;");
    ASSERT_EQ(entries.size(), 2U) << fields[28];
    const std::vector<std::string> addresses = {m_market.origin() + "/pic/main1.jpg",
                                                m_market.origin() + "/pic/red.jpg"};
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::string name = "女装（夏季）/" + entries[k].substr(0, 32) + ".tbi";
        expected.insert(name);
        bytesOf[name] = m_served.at(addresses[k]);
    }
    EXPECT_EQ(namesUnder(pathOfUtf8(folderText)), expected);
    for (const auto& [name, bytes] : bytesOf) {
        EXPECT_EQ(fileBytes(pathOfUtf8(folderText + "/" + name)), bytes) << name;
    }
    EXPECT_NE(fields[20].find(descriptionPictureName(m_market.origin() + "/d/a.jpg", "jpg")),
              std::string::npos)
        << fields[20];
    EXPECT_NE(fields[20].find("/张三的数据包/" + descriptionFolder + "/"), std::string::npos)
        << fields[20];
}

}  // namespace
}  // namespace quobix::test
