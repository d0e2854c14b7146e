// Runs whose pictures cannot all be had or stored. A row is written only when every picture
// file it names is stored whole; what a failed item stored goes again; the picture folder
// appears only with a picture; a full disk stops the run, and the resumed run completes it.

#include <gtest/gtest.h>

#include <iconv.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harvest/item/run_log_lines.h"
#include "harvest/pictures/pictures.h"
#include "harvest/run/harvest_run.h"
#include "package/package_row.h"
#include "run_fixture.h"
#include "session/harvest_session.h"
#include "session/journalled_pictures.h"
#include "session/run_journal.h"
#include "support/small_disk.h"
#include "text/strings.h"
#include "web/web_settings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

// A stall or a trickle ends within a second or two.
web::WebSettings quickStalls() {
    web::WebSettings settings;
    settings.lowSpeedTime = std::chrono::seconds(1);
    // The trickling answer sends one byte a second, far under this, so it is given up like a stall
    // instead of holding the test for its 3000 bytes.
    settings.lowSpeedLimit = 1000;
    return settings;
}

// Fixture that puts offers and their pictures on the fake marketplace and reads back what a run
// stored. The offer page and the pictures it names are served separately, so a test can let one
// address answer badly while the rest of the offer stays good. A picture name in a row leads to
// the file `<picture folder>/<name>.tbi`, which is how rows and disk are compared.
class PictureFilesRunTest : public RunTest {
protected:
    std::string at(const std::string& path) const { return m_market.origin() + path; }

    void servePicture(const std::string& path, std::string bytes) {
        FakeResponse response;
        response.contentType = "image/jpeg";
        response.body = bytes;
        m_market.serve(path, response);
        // The response body above took a copy, so this move is the last use of `bytes`. Serving a
        // path again replaces its entry here.
        m_served[path] = std::move(bytes);
    }

    // Offer `id` with the main pictures at `mains` and the colour pictures (path, value) on
    // the fake marketplace; what those paths answer is the test's to serve.
    void serveOffer(const std::string& id, const std::vector<std::string>& mains,
                    const std::vector<std::pair<std::string, std::string>>& colours = {}) {
        PicturedOffer offer;
        // The failures expected in the tests name their items by this same form, as in 宝贝100001.
        offer.title = "宝贝" + id;
        for (const std::string& path : mains) {
            offer.mainPictures.push_back(at(path));
        }
        for (const auto& [path, value] : colours) {
            offer.colourPictures.emplace_back(at(path), value);
        }
        FakeResponse page;
        page.body = picturedOfferPage(offer);
        m_market.serve("/offer/" + id + ".html", page);
    }

    // Worked out from m_package at each call: out/pkg.csv gives out/pkg. A test that changes
    // m_package must take the old folder first if it still needs it.
    fs::path pictureFolder() const { return m_package.parent_path() / m_package.stem(); }

    // Every file under the picture folder.
    std::set<fs::path> storedFiles() const {
        std::set<fs::path> files;
        std::error_code error;
        // With the error code, a folder that does not exist gives an empty set instead of an
        // exception. An empty result therefore means no files, not that the folder is absent;
        // tests that care about the folder itself ask fs::exists.
        for (fs::recursive_directory_iterator it(pictureFolder(), error), end; !error && it != end;
             it.increment(error)) {
            if (it->is_regular_file()) {
                files.insert(it->path());
            }
        }
        return files;
    }

    // The picture names of a Taobao row's picture column.
    static std::vector<std::string> pictureNames(const std::string& row) {
        std::vector<std::string> names;
        // Entries look like `name:2:0:绿色` and are parted by "|;". The list also ends with that
        // mark, and the tests count on split giving no empty entry for it: two pictures make two
        // names.
        for (const std::string& entry : split(csvFields(row).at(28), "|;")) {
            names.push_back(entry.substr(0, entry.find(':')));
        }
        return names;
    }

    // A line some worker wrote: `message` with its worker number written as "N".
    bool hasWorkerMessage(const std::string& message) const {
        // Which worker takes an item depends on scheduling, so each number is tried in turn:
        // "线程：N" becomes "线程：1", then "线程：2", up to 5.
        for (const char worker : std::string_view("12345")) {
            if (hasMessage(m_log, replaceAll(message, "线程：N", std::string("线程：") + worker))) {
                return true;
            }
        }
        return false;
    }

    std::vector<ItemFailure> failures() {
        const auto finishing = session().lastFinishing();
        // Empty both when nothing failed and when no run has finished yet, so call it after the
        // run has ended.
        return finishing ? finishing->summary.failed : std::vector<ItemFailure>{};
    }

    // The bytes served, by path, kept so that stored files can be compared with them after the
    // run.
    std::map<std::string, std::string> m_served;
};

// One way a picture can fail. `what` serves twice beyond describing it: as the name of the
// parameterised test, and as a colour value whose absence from the picture list is checked.
struct BadPicture {
    const char* what;
    FakeResponse answer;
    const char* why;  // the transfer's reason, as the failure names it
};

// A good answer that each case below spoils in one respect, so that the reason reported can come
// from that respect alone.
FakeResponse jpegAnswer() {
    FakeResponse answer;
    answer.contentType = "image/jpeg";
    answer.body = fakeJpeg("bad", 3000);
    return answer;
}

std::vector<BadPicture> badPictures() {
    FakeResponse stalled = jpegAnswer();
    stalled.stall = true;
    FakeResponse trickling = jpegAnswer();
    trickling.bytesPerSecond = 1;
    FakeResponse cutShort = jpegAnswer();
    // The connection drops long before the 3000 bytes of the body are through, so the client sees
    // fewer than it was told to expect.
    cutShort.closeAfterBytes = 100;
    FakeResponse empty = jpegAnswer();
    empty.body.clear();
    return {
        {"stalled", stalled, "服务器长时间没有发送数据"},
        {"trickling one byte a second", trickling, "服务器长时间没有发送数据"},
        {"cut short of its length", cutShort, "连接在回答完整之前断开"},
        {"empty", empty, "图片是空的"},
    };
}

class MainPictureNotWholeTest : public PictureFilesRunTest,
                                public ::testing::WithParamInterface<BadPicture> {};

TEST_P(MainPictureNotWholeTest, FailsItsItemAndLeavesNoFileBehind) {
    const web::ScopedWebSettings limits(quickStalls());
    servePicture("/pic/main1.jpg", fakeJpeg("main1", 2000));
    servePicture("/pic/red.jpg", fakeJpeg("red", 1500));
    // The bad picture is the second main one, hence the 2 in the expected reason. Its good
    // neighbours make sure there is something stored to take away again.
    m_market.serve("/pic/main2.jpg", GetParam().answer);
    serveOffer("100001", {"/pic/main1.jpg", "/pic/main2.jpg"}, {{"/pic/red.jpg", "红色"}});
    serveOffers({"100002"});  // no pictures: its row is written
    m_list.append(itemRows({"100001", "100002"}));

    runToEnd();

    const auto rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(csvFields(rows[0]).at(0), "宝贝100002");
    EXPECT_EQ(failures(),
              (std::vector<ItemFailure>{
                  {"100001", mainPictureFailedReason(2, GetParam().why), "宝贝100001"}}));
    // The written item has left the list; the failed one stays in it, to be harvested by a later
    // run.
    EXPECT_EQ(listIds(m_list), (std::set<std::string>{"100001"}));
    // The first main picture and the colour picture were stored, then taken away again.
    EXPECT_EQ(storedFiles(), std::set<fs::path>{});
    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{2, 1, 1, 1}));
}

INSTANTIATE_TEST_SUITE_P(Answers, MainPictureNotWholeTest, ::testing::ValuesIn(badPictures()),
                         [](const auto& testCase) {
                             std::string name;
                             for (const char c : std::string(testCase.param.what)) {
                                 // Test names may hold letters, digits and underscores, so "cut
                                 // short of its length" becomes cut_short_of_its_length. The cast
                                 // is needed because isalnum is undefined for negative char
                                 // values.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

TEST_F(PictureFilesRunTest, ColourPicturesNotWholeAreLeftOutOfTheList) {
    const web::ScopedWebSettings limits(quickStalls());
    servePicture("/pic/main1.jpg", fakeJpeg("main1", 2000));
    servePicture("/pic/green.jpg", fakeJpeg("green", 1500));
    std::vector<std::pair<std::string, std::string>> colours;
    for (const BadPicture& bad : badPictures()) {
        // Nothing else is in `colours` yet, so the bad pictures get the numbers 1 to 4, the same
        // places the log lines count by.
        const std::string path = "/pic/bad" + std::to_string(colours.size() + 1) + ".jpg";
        m_market.serve(path, bad.answer);
        colours.emplace_back(path, bad.what);
    }
    // The good colour comes last, as the fifth: it reaches the row only if the four failures
    // before it do not end the downloads.
    colours.emplace_back("/pic/green.jpg", "绿色");
    serveOffer("100001", {"/pic/main1.jpg"}, colours);
    m_list.append(itemRows({"100001"}));

    runToEnd();

    const auto rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::string list = csvFields(rows[0]).at(28);
    // The main picture and the green one. Unlike a failed main picture, a failed colour picture
    // costs its own entry and not the whole item.
    EXPECT_EQ(split(list, "|;").size(), 2U) << list;
    EXPECT_NE(list.find(":2:0:绿色|;"), std::string::npos) << list;
    const std::vector<BadPicture> bads = badPictures();
    for (std::size_t i = 0; i < bads.size(); ++i) {
        const BadPicture& bad = bads[i];
        EXPECT_EQ(list.find(bad.what), std::string::npos) << list;
        // The place in the log counts from 1 over all five colours, failed ones included: the
        // empty picture is "4/5".
        EXPECT_TRUE(hasWorkerMessage(" 线程：N  第：" + std::to_string(i + 1) +
                                     "/5  张 销售属性图片没有下载成功（" + bad.why +
                                     "），不写入图片列表"))
            << bad.what;
    }
    // Exactly the two pictures the row names are on disk, whole.
    std::set<fs::path> named;
    for (const std::string& name : pictureNames(rows[0])) {
        named.insert(pictureFolder() / (name + ".tbi"));
    }
    EXPECT_EQ(storedFiles(), named);
}

TEST_F(PictureFilesRunTest, ColourPicturesStopAtTheirBound) {
    servePicture("/pic/main1.jpg", fakeJpeg("main1", 2000));
    servePicture("/pic/c.jpg", fakeJpeg("c", 500));
    // 150 colours with the present bound of 100. The log text and the colour names checked below
    // spell these numbers out, so they must change along with the constant.
    const std::size_t colours = kMaxColourPictures + 50;
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < colours; ++i) {
        // The query makes every colour's address a different one, while a single served file
        // answers them all and the request count below takes them together by path.
        values.emplace_back("/pic/c.jpg?n=" + std::to_string(i), "色" + std::to_string(i));
    }
    serveOffer("100001", {"/pic/main1.jpg"}, values);
    m_list.append(itemRows({"100001"}));

    runToEnd();

    const auto rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(m_market.requestsTo("/pic/c.jpg").size(), kMaxColourPictures);
    const std::string list = csvFields(rows[0]).at(28);
    // One more than the bound, because the main picture has its own entry and does not count
    // against the colours.
    EXPECT_EQ(split(list, "|;").size(), kMaxColourPictures + 1);
    // Colours are numbered from 0, so the hundredth is 色99 and the first one left out is 色100.
    EXPECT_NE(list.find(":2:0:色99|;"), std::string::npos);
    EXPECT_EQ(list.find(":2:0:色100|;"), std::string::npos);
    std::size_t boundLines = 0;
    for (const std::string& message : logMessages(m_log)) {
        // Adds 1 for each matching line. The sum must be exactly 1: one line for the offer, not
        // one for each of the 50 pictures skipped.
        boundLines +=
            message.ends_with("  销售属性图片共 150 张，只下载前 100 张，其余 50 张不下载");
    }
    EXPECT_EQ(boundLines, 1U);
}

TEST_F(PictureFilesRunTest, NoPictureFolderWithoutAPicture) {
    // An ASSERT inside the helper would leave just the helper; the wrapper ends this test as well,
    // so it cannot go on with the wrong package kind.
    ASSERT_NO_FATAL_FAILURE(useAlibabaKindFromSettings());
    // Switched on so that a missing folder shows there was no picture to store, not that
    // description pictures were turned off.
    m_options.setDownloadDescriptionPictures(true);
    serveOffers({"100001"});
    m_list.append(itemRows({"100001"}));

    runToEnd();

    EXPECT_EQ(alibabaRows(m_package).size(), 1U);
    EXPECT_FALSE(fs::exists(pictureFolder()));
}

TEST_F(PictureFilesRunTest, AnItemOverItsTimeBudgetFails) {
    FakeResponse stalled = jpegAnswer();
    stalled.stall = true;  // until the market shuts down; no limit of the request ends it first
    m_market.serve("/pic/main1.jpg", stalled);
    serveOffer("100001", {"/pic/main1.jpg"});
    // Driven directly, without the session, because the time budget is set in the run's own setup.
    HarvestRun run(m_log, m_events);
    std::vector<ItemFailure> failed;
    HarvestRunSetup setup;
    setup.items.push_back({"100001", "宝贝100001"});
    setup.inputs.hosts = m_hosts;
    setup.inputs.pictureFolder = pictureFolder().string();
    // No quickStalls here: with its limits the stall would end the transfer first, and the reason
    // would be the server's silence instead of the spent budget.
    setup.itemTimeBudget = std::chrono::seconds(1);
    // There is no session to ask for the last finishing, so the failures are copied out of the
    // request while it is at hand.
    setup.finish = [&](FinishRequest& request) { failed = request.failures; };

    ASSERT_TRUE(run.start(std::move(setup)));
    ASSERT_TRUE(run.waitUntilIdle(kHangGuard));

    EXPECT_EQ(failed,
              (std::vector<ItemFailure>{{"100001", timeBudgetSpentReason(1), "宝贝100001"}}));
    EXPECT_EQ(storedFiles(), std::set<fs::path>{});
}

// ---- current pages ----

constexpr const char* kUtf8Html = "text/html; charset=utf-8";

// A current offer page whose data object carries `title` (as JSON text) and two variants.
std::string currentPage(const std::string& title) {
    // The title goes in unescaped between the JSON quotes, which lets a test pass raw bytes or
    // escapes of its own. 蓝色 comes after the title, the price and 红色, so cutting there leaves a
    // page that looks usable up to the break.
    return "<html><head><meta charset=\"utf-8\"></head><body><script>\n"
           "window.context = {\"result\":{\"data\":{\"offerTitle\":\"" +
           title +
           "\",\"postCategoryId\":\"1031910\",\"currentPrices\":[{\"beginAmount\":\"1\","
           "\"price\":\"9.90\"}],\"skuInfoMap\":{\"红色\":{\"canBookCount\":10,\"price\":"
           "\"9.90\"},\"蓝色\":{\"canBookCount\":20,\"price\":\"12.00\"}},"
           "\"canBookedAmount\":\"30\"}}};\n</script></body></html>";
}

// True when `bytes` are GBK throughout.
bool decodesAsGbk(const std::string& bytes) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // A GBK character of two bytes takes at most three in UTF-8, so twice the input is room enough
    // and a failure means bad bytes, not a full buffer.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    // iconv returns -1 for an invalid sequence and also for a character cut off at the end of the
    // input.
    const bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return ok && inLeft == 0;
}

TEST_F(PictureFilesRunTest, BadUtf8OfACurrentPageNeverReachesThePackage) {
    // Bytes that form no character, and an escape that names half a surrogate pair.
    FakeResponse page;
    page.contentType = kUtf8Html;
    page.body = currentPage("好\xFE\xC0\xAF货\\udc00");
    m_market.serve("/offer/100001.html", page);
    m_list.append(itemRows({"100001"}));

    runToEnd();

    const std::string bytes = fileBytes(m_package);
    EXPECT_TRUE(decodesAsGbk(bytes));
    const auto rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    // The three stray bytes become a question mark each. The half surrogate becomes three more,
    // the number of bytes a code point of its range takes in UTF-8. The characters around them are
    // kept.
    EXPECT_EQ(csvFields(rows[0]).at(0), "好???货???");
}

TEST_F(PictureFilesRunTest, ADataObjectCutOffFailsItsItem) {
    // The answer comes whole, but the page in it breaks off inside its data.
    const std::string whole = currentPage("半截宝贝");
    FakeResponse page;
    page.contentType = kUtf8Html;
    // Ends just before the second variant, with the title and the first variant already in. The
    // item must fail all the same, since a row made from this would lack 蓝色.
    page.body = whole.substr(0, whole.find("\"蓝色\""));
    m_market.serve("/offer/100001.html", page);
    m_list.append(itemRows({"100001"}));

    runToEnd();

    EXPECT_TRUE(packageRows(m_package).empty());
    // The failure names the item 宝贝100001, not 半截宝贝 as the broken page has it.
    EXPECT_EQ(failures(),
              (std::vector<ItemFailure>{{"100001", std::string(kFailedPageCutOff), "宝贝100001"}}));
}

// ---- a full disk ----

TEST_F(PictureFilesRunTest, AResumeHarvestsAgainTheItemsWhosePicturesAreGoneOrEmpty) {
    const auto ids = numberedIds(3);
    for (const std::string& id : ids) {
        const std::string path = "/pic/" + id + ".jpg";
        servePicture(path, fakeJpeg(id, 2000));
        serveOffer(id, {path});
    }
    m_list.append(itemRows(ids));
    m_saveList = [] { return false; };  // the journal stays, as after a kill
    runToEnd();
    const auto journal = readRunJournal(runJournalPath(m_package));
    ASSERT_TRUE(journal);
    ASSERT_EQ(journal->entries.size(), 3U);
    // The seller's cleaning took one item's picture and emptied another's.
    std::map<std::string, fs::path> pictureOf;
    for (const JournalEntry& entry : journal->entries) {
        // The way a journal row leads to files: the stored row is read back into a record, and the
        // record names its pictures. The resume below has to find the same files wanting.
        const auto record = recordOfStoredRow(entry.row, PackageKind::Taobao);
        ASSERT_TRUE(record);
        const auto files = picturesNamedBy(*record, PackageKind::Taobao, pictureFolder().string());
        ASSERT_EQ(files.size(), 1U);
        // Checked before any damage, so that the second harvest below can be put down to the two
        // files changed next.
        EXPECT_TRUE(storedPicturesWhole(*record, PackageKind::Taobao, pictureFolder().string()));
        pictureOf[entry.offerId] = files[0];
    }
    // The three items now cover the three cases: ids[0] whole, ids[1] without its file, ids[2]
    // with a file of no bytes. The last one exists, so a check for existence alone would pass it.
    fs::remove(pictureOf.at(ids[1]));
    std::ofstream(pictureOf.at(ids[2]), std::ios::trunc);
    m_list.clear();
    m_list.append(itemRows(ids));
    // Forgets the first run's requests; without this, the counts below would include them.
    m_market.clearRequests();
    session().choosePackageFile(m_package.string());

    ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_TRUE(m_market.requestsTo("/offer/" + ids[0] + ".html").empty());
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(m_market.requestsTo("/offer/" + ids[i] + ".html").size(), 1U) << ids[i];
        EXPECT_TRUE(hasMessage(m_log, picturesMissingLog(ids[i], i)));
    }
    const std::vector<std::string> rows = packageRows(m_package);
    // The row kept from the journal and the two harvested again, with no second row for an item
    // that had one already.
    ASSERT_EQ(rows.size(), 3U);
    for (const std::string& row : rows) {
        for (const std::string& name : pictureNames(row)) {
            EXPECT_GT(fs::file_size(pictureFolder() / (name + ".tbi")), 0U) << row;
        }
    }
}

TEST_F(PictureFilesRunTest, AFullDiskStopsTheRunAndTheResumedRunNamesOnlyWholeFiles) {
    // Twelve items with two pictures of 40 KiB need 960 KiB. On 256 KiB at most six pictures fit,
    // so no more than three items can be whole before the disk is full.
    SmallDisk disk(256 * 1024);
    if (!disk.mounted()) {
        GTEST_SKIP() << "no small disk for this test: " << disk.whyNot();
    }
    const auto ids = numberedIds(12);
    for (const std::string& id : ids) {
        std::vector<std::string> mains;
        for (int k = 1; k <= 2; ++k) {
            const std::string path = "/pic/" + id + "-" + std::to_string(k) + ".jpg";
            // The id and number go into the bytes, so the pictures differ from one another.
            servePicture(path, fakeJpeg(id + std::to_string(k), 40 * 1024));
            mains.push_back(path);
        }
        serveOffer(id, mains);
    }
    m_list.append(itemRows(ids));
    // Moves the package to the small disk, and the picture folder with it, since that is derived
    // from this path.
    m_package = disk.path() / "out" / "pkg.csv";

    runToEnd();

    const auto first = session().lastFinishing();
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->summary.stopReason.empty());
    EXPECT_LT(first->summary.successes, ids.size());
    // The middle of the line varies, so its start and end are matched.
    bool stopLogged = false;
    for (const std::string& message : logMessages(m_log)) {
        stopLogged = stopLogged || (message.starts_with(" 磁盘空间不足") &&
                                    message.ends_with("停止生成：已完成的宝贝写入数据包，其余宝贝"
                                                      "留在列表中。"));
    }
    EXPECT_TRUE(stopLogged);

    // Space is freed; the run goes on from its journal, or into a new package when the first
    // one was written.
    ASSERT_TRUE(disk.resize(16 * 1024 * 1024));
    // Each row with the picture folder of its package.
    std::vector<std::pair<std::string, fs::path>> rows;
    // How the first run ends depends on the space left for the package itself. If it was written,
    // its rows are collected now, before m_package changes, because pictureFolder() would then
    // point to the new package. If not, its journal must still be there to resume from.
    if (first->written) {
        for (std::string& row : packageRows(m_package)) {
            rows.emplace_back(std::move(row), pictureFolder());
        }
        m_package = disk.path() / "out" / "pkg2.csv";
        session().choosePackageFile(m_package.string());
        ASSERT_EQ(session().startRun(RunStart::Fresh), StartResult::Started);
    } else {
        ASSERT_TRUE(fs::exists(runJournalPath(m_package)));
        session().choosePackageFile(m_package.string());
        ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    }
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
    const auto second = session().lastFinishing();
    ASSERT_TRUE(second.has_value() && second->written);
    // After a fresh start this package holds the remaining items; after a resume it holds those of
    // both runs. Either way, `rows` ends up with each of the 12 items once.
    for (std::string& row : packageRows(second->packagePath)) {
        rows.emplace_back(std::move(row), pictureFolder());
    }
    EXPECT_EQ(rows.size(), ids.size());
    EXPECT_EQ(m_list.rowCount(), 0U);

    // Every picture a row names is there with the bytes served.
    std::set<std::string> servedPictures;
    // A file cut short by the full disk equals none of these, so a row naming it fails the check
    // below.
    for (const auto& [path, bytes] : m_served) {
        servedPictures.insert(bytes);
    }
    for (const auto& [row, folder] : rows) {
        const std::vector<std::string> names = pictureNames(row);
        EXPECT_EQ(names.size(), 2U);
        for (const std::string& name : names) {
            const fs::path file = folder / (name + ".tbi");
            EXPECT_TRUE(servedPictures.contains(fileBytes(file))) << file;
        }
    }
}

}  // namespace
}  // namespace quobix::test
