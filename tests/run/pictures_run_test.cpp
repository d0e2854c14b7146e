// Pictures through whole runs: main, colour and description pictures fetched from the fake
// marketplace, stored beside the package with exactly the bytes served (under the very
// characters of a Chinese package and title on every system), and named in the picture
// column and the rewritten description.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "harvest/pictures/picture_content.h"
#include "harvest/pictures/picture_names.h"
#include "harvest/run/item_pipeline.h"
#include "run_fixture.h"
#include "text/strings.h"
#include "web/web_settings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Puts one offer with its pictures on the fake marketplace, lets a session harvest it, and
// compares the package row, the files on disk and the log with what was served. servePicture keeps
// each body in m_served, so a test looks up the expected bytes by the path it served them at.
// serveOffer also lists the offer for harvesting, so it has to come before the run, as do the
// options a test sets. The picture list in the finished row gives the stored file names, which
// lead the checks from the row to the picture folder. Two tests hold a transfer open with a
// stalled answer and check that an item cut short leaves no row.
class PicturesRunTest : public RunTest {
protected:
    std::string at(const std::string& path) const { return m_market.origin() + path; }

    // Serves `bytes` at `path` and remembers them as what the picture there must hold.
    void servePicture(const std::string& path, std::string bytes, int status = 200) {
        FakeResponse response;
        response.status = status;
        response.contentType = "image/jpeg";
        response.body = bytes;
        m_market.serve(path, response);
        // The body was copied into the response above; moving `bytes` any earlier would serve an
        // empty picture.
        m_served[path] = std::move(bytes);
    }

    // An offer with eight main pictures and two colour pictures; its description at
    // /desc/100001.js holds `descriptionHtml`.
    void serveOffer(const std::string& descriptionHtml) {
        // The page names more main pictures than either package kind keeps (six for Taobao, five
        // for Alibaba), so the tests also see where the list is cut. Each body is made from its
        // own name, which lets a byte comparison tell one picture from another.
        PicturedOffer offer;
        offer.title = "宝贝100001";
        offer.descriptionAddress = at("/desc/100001.js");
        for (int i = 1; i <= 8; ++i) {
            const std::string path = "/pic/main" + std::to_string(i) + ".jpg";
            offer.mainPictures.push_back(at(path));
            servePicture(path, fakeJpeg("main" + std::to_string(i), 2000));
        }
        offer.colourPictures = {{at("/pic/red.jpg"), "红色"}, {at("/pic/blue.jpg"), "蓝色"}};
        servePicture("/pic/red.jpg", fakeJpeg("red", 1500));
        servePicture("/pic/blue.jpg", fakeJpeg("blue", 1500));
        FakeResponse page;
        page.body = picturedOfferPage(offer);
        m_market.serve("/offer/100001.html", page);
        FakeResponse description;
        description.body = offerDetailsScript(descriptionHtml);
        m_market.serve("/desc/100001.js", description);
        // The row goes into the item list here, so one call per test gives a run of one item.
        m_list.append(itemRows({"100001"}));
    }

    // Holds only while the package is out/pkg.csv under m_dir; a test that moves m_package has to
    // build its folder itself.
    fs::path pictureFolder() const { return m_dir / "out" / "pkg"; }

    // The picture list's entries, each split at ":".
    static std::vector<std::vector<std::string>> entries(const std::string& pictureList) {
        // A main picture's entry "NAME:1:POSITION:" gives three pieces, with none for the nothing
        // after its last colon. A colour's entry has its caption as a fourth piece, at index 3.
        std::vector<std::vector<std::string>> result;
        for (const std::string& entry : split(pictureList, "|;")) {
            result.push_back(split(entry, ":"));
        }
        return result;
    }

    // The lines of the picture steps, in order, the number of the worker that took the item
    // written as "N".
    std::vector<std::string> pictureLines() const {
        std::vector<std::string> lines;
        for (std::string message : logMessages(m_log)) {
            // Lines are picked by their words, whichever step wrote them, so any new log line with
            // one of these words shows up in the expected list too.
            if (message.find("图片") != std::string::npos ||
                message.find("主图") != std::string::npos) {
                for (const char worker : std::string_view("12345")) {
                    // Which worker takes the item varies from run to run. Only the single digits 1
                    // to 5 are masked: with more workers, " 线程：12" would become " 线程：N2" and the
                    // comparison would fail. The s suffix makes the sum a string; a plain literal
                    // plus a char would be pointer arithmetic.
                    message = replaceAll(message, " 线程："s + worker, " 线程：N");
                }
                lines.push_back(message);
            }
        }
        return lines;
    }

    // Keyed by the path alone, without origin or query. Answers given straight to m_market.serve,
    // such as the stalled ones, are not in it.
    std::map<std::string, std::string> m_served;
};

TEST_F(PicturesRunTest, TaobaoRowNamesStoredMainColourAndDescriptionPictures) {
    // The s suffix keeps the zero bytes; a plain literal would end at the first of them. The sizes
    // are chosen around the 7168 byte limit for mobile entries: 16 + 8000 = 8016 bytes is over it,
    // while the webp's 16 + 3000 = 3016 is under it.
    const std::string png = "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"s + std::string(8000, 'p');
    const std::string webp = "RIFF\xB8\x0B\x00\x00WEBPVP8 "s + std::string(3000, 'w');
    const std::string html = "<html><body>hello</body></html>";
    servePicture("/d/a.jpg", fakeJpeg("a", 9000));
    servePicture("/d/b.png", png);
    servePicture("/d/c.webp", webp);
    servePicture("/d/gif.gif", std::string(kPlaceholderGif));
    servePicture("/d/gone.jpg", "<html><h1>404 Not Found</h1></html>", 404);
    servePicture("/d/page.htm", html);
    servePicture("/d/bg.jpg", fakeJpeg("bg", 5000));
    // Written with &amp; as a page's HTML has it. The request must carry a plain &, while the
    // stored file's name is made from the address as it stands here, so `a` is passed on unchanged
    // below.
    const std::string a = at("/d/a.jpg?w=1&amp;h=2");
    serveOffer("<p><img src=\"" + a + "\" /><IMG alt=\"x\" src=\"" + at("/d/b.png") +
               "\"><img src=\"" + at("/d/c.webp") + "\"><img src=\"" + at("/d/gif.gif") +
               "\"><img src=\"" + at("/d/gone.jpg") + "\"><img src=\"" + at("/d/page.htm") +
               "\"></p><table background=\"" + at("/d/bg.jpg") + "\"><tr><td>x</td></tr></table>");
    m_options.setDownloadDescriptionPictures(true);
    m_options.setMakeMobileDescription(true);
    // Shows in the positions below: main3 gets position 0 and main1 position 2, while main2 stays
    // at 1.
    m_dialogs.wizardPage.swapPictures1And3 = true;

    runToEnd();

    const auto rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string> fields = csvFields(rows[0]);
    // Fatal, because the columns are read by index below: 28 holds the picture list, 20 the
    // description and 47 the mobile description.
    ASSERT_EQ(fields.size(), 49U);

    // Six of the eight main pictures, the last first, 1 and 3 swapped; then the colours.
    const auto list = entries(fields[28]);
    ASSERT_EQ(list.size(), 8U) << fields[28];
    // Entry k belongs to picture 6 - k. Unswapped the positions would run 5, 4, 3, 2, 1, 0; with
    // the swap k = 3 is main3 at position 0 and k = 5 is main1 at position 2.
    const std::vector<std::string> positions = {"5", "4", "3", "0", "1", "2"};
    for (std::size_t k = 0; k < 6; ++k) {
        ASSERT_EQ(list[k].size(), 3U);  // "NAME:1:POSITION:"
        EXPECT_EQ(list[k][0].size(), 32U);
        EXPECT_EQ(list[k][1], "1");
        EXPECT_EQ(list[k][2], positions[k]);
        // The stored name is not predicted, only its length of 32. The file is found by the name
        // in the row, which proves that row and folder agree.
        EXPECT_EQ(fileBytes(pictureFolder() / (list[k][0] + ".tbi")),
                  m_served.at("/pic/main" + std::to_string(6 - k) + ".jpg"));
    }
    EXPECT_EQ((std::vector<std::string>{list[6][1], list[6][2], list[6][3]}),
              (std::vector<std::string>{"2", "0", "红色"}));
    EXPECT_EQ(list[7][3], "蓝色");
    EXPECT_EQ(fileBytes(pictureFolder() / (list[6][0] + ".tbi")), m_served.at("/pic/red.jpg"));
    EXPECT_EQ(fileBytes(pictureFolder() / (list[7][0] + ".tbi")), m_served.at("/pic/blue.jpg"));
    // The list is cut before fetching: a picture past the sixth costs no request.
    EXPECT_TRUE(m_market.requestsTo("/pic/main7.jpg").empty());
    // Picture requests must not carry the session's cookies or the page they came from.
    for (const RecordedRequest& request : m_market.requestsTo("/pic/main1.jpg")) {
        EXPECT_EQ(request.header("Cookie"), "");
        EXPECT_EQ(request.header("Referer"), "");
    }

    // The description points at the stored files; pictures that could not be had are cut.
    const fs::path folder = pictureFolder() / pathOfUtf8("宝贝100001");
    // The address has to be the text from the HTML, since the file name is derived from it; the
    // type becomes part of the name.
    const auto stored = [&](const std::string& address, const std::string& type) {
        return utf8Of(folder / pathOfUtf8(descriptionPictureName(address, type)));
    };
    // "file://" and the path with '/' between its parts ("file:///C:/..." on Windows).
    const auto fileAddress = [](const std::string& path) {
        const std::string generic = genericUtf8Of(pathOfUtf8(path));
        return "file:///" + (generic.starts_with('/') ? generic.substr(1) : generic);
    };
    // These stay plain paths because the two description columns differ: the main description
    // wraps them as file addresses, while the mobile one names them bare.
    const std::string pathA = stored(a, "jpg");
    const std::string pathB = stored(at("/d/b.png"), "png");
    const std::string pathC = stored(at("/d/c.webp"), "webp");
    // A body of no known picture type is still stored and named in the description; only the
    // placeholder and the 404 answer lose their address.
    const std::string pathHtml = stored(at("/d/page.htm"), "3C68746D6C.JPG");
    const std::string pathBg = stored(at("/d/bg.jpg"), "jpg");
    // Only the addresses change. The tags, their letter case and the alt text stay, and a picture
    // that could not be had keeps its tag with an empty src.
    EXPECT_EQ(fields[20], "<p><img src=\"" + fileAddress(pathA) + "\" /><IMG alt=\"x\" src=\"" +
                              fileAddress(pathB) + "\"><img src=\"" + fileAddress(pathC) +
                              "\"><img src=\"\"><img src=\"\"><img src=\"" + fileAddress(pathHtml) +
                              "\"></p><table background=\"" + fileAddress(pathBg) +
                              "\"><tr><td>x</td></tr></table>");
    EXPECT_EQ(fileBytes(pathOfUtf8(pathA)), m_served.at("/d/a.jpg"));
    EXPECT_EQ(fileBytes(pathOfUtf8(pathB)), png);
    EXPECT_EQ(fileBytes(pathOfUtf8(pathC)), webp);
    EXPECT_EQ(fileBytes(pathOfUtf8(pathHtml)), html);
    EXPECT_EQ(fileBytes(pathOfUtf8(pathBg)), m_served.at("/d/bg.jpg"));
    // One file each for a, b, c, page and bg. The two pictures that failed leave no file, not even
    // an empty one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5);

    // Only pictures over 7168 bytes get a mobile entry.
    EXPECT_EQ(fields[47], "<wapDesc><img>" + pathA + "</img><img>" + pathB + "</img></wapDesc>");

    // The addresses as fetched, and the engines each picture went through.
    ASSERT_EQ(m_market.requestsTo("/d/a.jpg").size(), 1U);
    EXPECT_EQ(m_market.requestsTo("/d/a.jpg")[0].query, "w=1&h=2");
    EXPECT_EQ(m_market.requestsTo("/d/c.webp").size(), 1U);
    EXPECT_EQ(m_market.requestsTo("/d/page.htm").size(), 2U);  // unknown type: fetched again
    EXPECT_EQ(m_market.requestsTo("/d/gif.gif").size(), 2U);   // bad: the retry
    EXPECT_EQ(m_market.requestsTo("/d/gone.jpg").size(), 4U);  // bad and unknown, twice
    const auto background = m_market.requestsTo("/d/bg.jpg");
    ASSERT_EQ(background.size(), 1U);
    EXPECT_NE(background[0].header("User-Agent").find("WinHttp"), std::string::npos);

    // The order is part of the check: colours, then the description, then the main pictures. The
    // six img tags are counted together and the background by itself as 1/1. Only the fourth and
    // fifth log a retry; the second fetch of page.htm leaves no line.
    EXPECT_EQ(pictureLines(), (std::vector<std::string>{
                                  " 线程：N  正在下载 第：1/2  张 销售属性图片数据... ",
                                  " 线程：N  正在下载 第：2/2  张 销售属性图片数据... ",
                                  " 线程：N  下载完毕 第：1/1  个宝贝   销售属性图片数据！",
                                  " 线程：N  正在下载第:1/1 个宝贝 描述图片 1/6",
                                  " 线程：N  正在下载第:1/1 个宝贝 描述图片 2/6",
                                  " 线程：N  正在下载第:1/1 个宝贝 描述图片 3/6",
                                  " 线程：N  正在下载第:1/1 个宝贝 描述图片 4/6",
                                  " 线程：N  第:1/1 个宝贝 描述图片 字节集为0 正在重新下载 4/6",
                                  " 线程：N  正在下载第:1/1 个宝贝 描述图片 5/6",
                                  " 线程：N  第:1/1 个宝贝 描述图片 字节集为0 正在重新下载 5/6",
                                  " 线程：N  正在下载第:1/1 个宝贝 描述图片 6/6",
                                  " 线程：N  正在下载第:1/1 个宝贝 描述图片 1/1",
                                  "  开始下载 第：1/1  个宝贝   宝贝主图数据！",
                                  "  正在下载 第：1  张 宝贝主图数据... ",
                                  "  正在下载 第：2  张 宝贝主图数据... ",
                                  "  正在下载 第：3  张 宝贝主图数据... ",
                                  "  正在下载 第：4  张 宝贝主图数据... ",
                                  "  正在下载 第：5  张 宝贝主图数据... ",
                                  "  正在下载 第：6  张 宝贝主图数据... ",
                                  "  下载完毕 第：1/1  个宝贝   宝贝主图数据！",
                              }));
}

// The names under `folder`, as UTF-8 text relative to it with '/' between the parts.
std::set<std::string> namesUnder(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        // Folders are listed as well as files, so a stray empty folder would be noticed. The
        // folder has to exist, or the iterator throws.
        names.insert(genericUtf8Of(entry.path().lexically_relative(folder)));
    }
    return names;
}

TEST_F(PicturesRunTest, AChinesePackageInAChineseFolderIsWrittenAndReadBackByItsUtf8Names) {
    const std::string folderText = utf8Of(m_dir) + "/张三的数据包";
    // Set before the run, in a folder other than the fixture's, so pictureFolder() does not apply
    // in this test.
    m_package = pathOfUtf8(folderText + "/女装（夏季）.csv");
    fs::create_directories(pathOfUtf8(folderText));
    servePicture("/d/a.jpg", fakeJpeg("a", 9000));
    serveOffer("<p><img src=\"" + at("/d/a.jpg") + "\"></p>");
    m_options.setDownloadDescriptionPictures(true);

    runToEnd();

    const auto rows = packageRows(pathOfUtf8(folderText + "/女装（夏季）.csv"));
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string> fields = csvFields(rows[0]);
    ASSERT_EQ(fields.size(), 49U);
    // Beside the package its picture folder, named after it; in that the main and colour
    // pictures, and the description's picture in a folder named after the title.
    const std::string description =
        "女装（夏季）/宝贝100001/" + descriptionPictureName(at("/d/a.jpg"), "jpg");
    std::set<std::string> expected = {"女装（夏季）.csv", "女装（夏季）", "女装（夏季）/宝贝100001",
                                      description};
    // Compared as a multiset because the stored names say nothing of which picture they hold.
    // Unlike a set, it would also show a picture stored twice in place of another.
    std::multiset<std::string> stored;
    for (const std::vector<std::string>& entry : entries(fields[28])) {
        expected.insert("女装（夏季）/" + entry[0] + ".tbi");
        stored.insert(fileBytes(pathOfUtf8(folderText + "/女装（夏季）/" + entry[0] + ".tbi")));
    }
    // Equality rather than inclusion: a leftover temporary file or a name garbled by the system's
    // character set would make the sets differ.
    EXPECT_EQ(namesUnder(pathOfUtf8(folderText)), expected);
    std::multiset<std::string> served = {m_served.at("/pic/red.jpg"), m_served.at("/pic/blue.jpg")};
    // Only the first six of the eight main pictures are kept.
    for (int i = 1; i <= 6; ++i) {
        served.insert(m_served.at("/pic/main" + std::to_string(i) + ".jpg"));
    }
    EXPECT_EQ(stored, served);
    EXPECT_EQ(fileBytes(pathOfUtf8(folderText + "/" + description)), m_served.at("/d/a.jpg"));
    // The folder and title stand in the address as plain UTF-8 characters, not percent-encoded.
    EXPECT_NE(fields[20].find("/张三的数据包/女装（夏季）/宝贝100001/"), std::string::npos)
        << fields[20];
}

// A package named by a relative path (as `--out pkg.csv` names it) gets the description
// pictures' addresses from its whole path: "file:///pkg/..." names nothing on the importing PC.
TEST_F(PicturesRunTest, ARelativePackagePathGivesWholePictureAddresses) {
    servePicture("/d/a.jpg", fakeJpeg("a", 9000));
    serveOffer("<p><img src=\"" + at("/d/a.jpg") + "\"></p>");
    m_options.setDownloadDescriptionPictures(true);
    // The working folder belongs to the whole process. The destructor puts it back even when an
    // ASSERT leaves the test early, so later tests don't inherit it.
    struct WorkingFolder {
        fs::path before = fs::current_path();
        ~WorkingFolder() { fs::current_path(before); }
    } restore;
    // Changing into a folder that doesn't exist would throw.
    fs::create_directories(m_package.parent_path());
    fs::current_path(m_package.parent_path());
    // Only "pkg.csv" is handed over, so the whole path can come only from the working folder set
    // above. m_package keeps its full form for reading the result.
    session().choosePackageFile(utf8Of(m_package.filename()));

    runToEnd();

    const auto rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::string folder = genericUtf8Of(fs::absolute(pictureFolder()));
    const std::string address = "file:///" + (folder.starts_with('/') ? folder.substr(1) : folder);
    EXPECT_NE(csvFields(rows[0])[20].find("<img src=\"" + address + "/"), std::string::npos)
        << csvFields(rows[0])[20];
}

TEST_F(PicturesRunTest, AlibabaRowKeepsFiveMainPicturesAndNoColourPictures) {
    // A fatal failure inside a helper ends only the helper. This wrapper ends the test too,
    // instead of letting it go on with the wrong package kind.
    ASSERT_NO_FATAL_FAILURE(useAlibabaKindFromSettings());
    serveOffer("<p><img src=\"" + at("/d/a.jpg") + "\"></p>");
    servePicture("/d/a.jpg", fakeJpeg("a", 9000));

    runToEnd();

    const auto rows = alibabaRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    ASSERT_EQ(rows[0].size(), 25U);
    std::string imageList = rows[0][3];
    // The field still has its CSV quotes here. Left on, they would stick to the first entry's name
    // and the last entry's tail.
    ASSERT_TRUE(imageList.starts_with('"') && imageList.ends_with('"')) << imageList;
    const auto list = entries(imageList.substr(1, imageList.size() - 2));
    // Five entries in all, which also rules out any entry for the colours.
    ASSERT_EQ(list.size(), 5U);
    for (std::size_t k = 0; k < 5; ++k) {
        // Nothing is swapped here, so positions fall from 4 to 0: k = 0 is main5 at position 4 and
        // k = 4 is main1 at position 0.
        EXPECT_EQ(list[k][2], std::to_string(4 - k));
        EXPECT_EQ(fileBytes(pictureFolder() / (list[k][0] + ".ali")),
                  m_served.at("/pic/main" + std::to_string(5 - k) + ".jpg"));
    }
    EXPECT_TRUE(m_market.requestsTo("/pic/red.jpg").empty());
    // Description pictures are off: the description keeps its address, nothing is fetched.
    EXPECT_NE(rows[0][7].find(at("/d/a.jpg")), std::string::npos);
    EXPECT_TRUE(m_market.requestsTo("/d/a.jpg").empty());
    // Not even an empty folder named after the title is made.
    EXPECT_FALSE(fs::exists(pictureFolder() / "宝贝100001"));
}

TEST_F(PicturesRunTest, StopReachesPicturesInFlight) {
    serveOffer("");
    FakeResponse stalled;
    stalled.body = fakeJpeg("main3", 2000);  // promised whole, sent only in part
    stalled.stall = true;
    // Comes after serveOffer, which serves a complete main3.jpg at the same path.
    m_market.serve("/pic/main3.jpg", stalled);

    // runToEnd would wait for the end, but the stop has to be given while the run is going.
    ASSERT_EQ(session().startRun(), StartResult::Started);
    // Stopping before this request arrives would test a run between transfers, not one held up
    // inside a picture.
    ASSERT_TRUE(eventually([&] { return !m_market.requestsTo("/pic/main3.jpg").empty(); }));
    ASSERT_TRUE(session().stop(StopMode::Package));
    // The wait is bounded, so a stop that fails to reach the stalled transfer is reported here.
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_TRUE(packageRows(m_package).empty());
    EXPECT_FALSE(hasMessage(m_log, "  下载完毕 第：1/1  个宝贝   宝贝主图数据！"));
}

// A step fails the item while its description pictures are still coming in beside the
// steps, one of them never arriving: the item ends at once, none of its pictures is stored,
// and the transfer left is ended with it, so the run finishes.
TEST_F(PicturesRunTest, AnItemFailingWhileItsPicturesComeInStoresNoneAndEndsTheirTransfers) {
    // With a shorter limit the stalled transfer could time out by itself, and the run would finish
    // without showing that the item's end stops it. The settings hold until the end of the test.
    const web::ScopedWebSettings patientTransfers([] {
        web::WebSettings settings;
        settings.lowSpeedTime = std::chrono::seconds(600);  // only the item's end ends a stall
        return settings;
    }());
    servePicture("/d/a.jpg", fakeJpeg("a", 9000));
    FakeResponse stalled;
    stalled.body = fakeJpeg("b", 9000);
    stalled.stall = true;
    m_market.serve("/d/stalled.jpg", stalled);
    serveOffer("<p><img src=\"" + at("/d/a.jpg") + "\"><img src=\"" + at("/d/stalled.jpg") +
               "\"></p>");
    m_options.setDownloadDescriptionPictures(true);
    ItemPipeline pipeline = standardPipeline();
    const auto description =
        std::find_if(pipeline.begin(), pipeline.end(),
                     [](const PipelineStage& stage) { return stage.name == "宝贝描述"; });
    ASSERT_NE(description, pipeline.end());
    // The failing stage goes in before the description stage, so the item never gets to the step
    // that would store the pictures. It throws only after both requests have reached the host,
    // which makes sure that transfers are under way when the item fails.
    pipeline.insert(description,
                    PipelineStage{"属性匹配", [&](ItemWork&, const RunInputs&) {
                                      EXPECT_TRUE(eventually([&] {
                                          return !m_market.requestsTo("/d/a.jpg").empty() &&
                                                 !m_market.requestsTo("/d/stalled.jpg").empty();
                                      }));
                                      throw std::runtime_error("页面结构变了");
                                  }});
    session().setPipeline(std::move(pipeline));

    runToEnd();

    EXPECT_TRUE(packageRows(m_package).empty());
    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{1, 0, 1, 0}));
    const auto messages = logMessages(m_log);
    // Exactly one report, naming the stage, the error's text and the item. Only the end is
    // compared, as the start of the line varies.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& message) {
                                return message.ends_with(
                                    " 第：1/1 个宝贝 没有成功：处理“属性匹配”时出错（页面结构变了）"
                                    "（宝贝 100001：宝贝100001）");
                            }),
              1);
    std::vector<fs::path> stored;
    // The folder may be missing or may stand empty; both count as nothing stored. Iterating a
    // missing folder would throw.
    if (fs::exists(pictureFolder())) {
        for (const auto& entry : fs::recursive_directory_iterator(pictureFolder())) {
            if (entry.is_regular_file()) {
                stored.push_back(entry.path());
            }
        }
    }
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(stored.empty()) << stored.front();
    // The pictures were asked for, yet no line tells of them: those lines belong to the
    // description step, which was not reached.
    EXPECT_TRUE(std::none_of(messages.begin(), messages.end(), [](const std::string& message) {
        return message.find("描述图片") != std::string::npos;
    }));
}

}  // namespace
}  // namespace quobix::test
