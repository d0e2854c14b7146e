// The command line against the fake marketplace, run as a real process.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "cli_test.h"
#include "support/files.h"
#include "support/offer_pages.h"
#include "support/web_test_helpers.h"
#include "text/encoding.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

// Runs the offer command as its own process with this test's options directory, then checks the
// package it wrote, its messages and the requests the fake marketplace saw. Settings are changed
// by writing to options.ini in that directory before the command starts.
class OfferCommandTest : public CliTest {
protected:
    ProcessResult offer(std::vector<std::string> words) {
        words.insert(words.begin(), "offer");
        words.insert(words.end(), {"--options", optionsDir().string()});
        return run(words);
    }
};

TEST_F(OfferCommandTest, WritesATaobaoPackageWithTheOffersRow) {
    m_market.serve("/offer/123456.html", page(readFixture("detail/taobao.html")));
    const fs::path package = m_dir / "out.csv";

    const ProcessResult result = offer({"123456", "--kind", "5", "--out", package.string()});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(m_market.requestsTo("/offer/123456.html").size(), 1U);
    EXPECT_EQ(m_market.requestsTo("/offer/123456.html")[0].query, "spm=0.0.0.0.G2RPwY&sk=consign");
    // This package is GBK on disk, so it is converted before it is compared with the UTF-8
    // literals here.
    const std::string text = gbkToUtf8(fileBytes(package));
    // rfind with position 0 tries only the start of the text, so this asks whether the package
    // begins with the version line.
    EXPECT_EQ(text.rfind("version 1.00,", 0), 0U);
    // The line break before the quote pins the title to the first column of a row. Quotes inside
    // the field are doubled, as CSV needs.
    EXPECT_NE(text.find("\r\n\"星河 晨光 夏季新款\"\"纯棉\"\"短袖T恤 男·女同款\","),
              std::string::npos);
    EXPECT_NE(text.find(",123456,0,2,,1,0,0,"), std::string::npos) << "num_id in its column";
    EXPECT_NE(result.out.find("共 1 个宝贝"), std::string::npos);
    // On the console the quotes read as on the page, not doubled as in the package field.
    EXPECT_NE(result.out.find("标题：星河 晨光 夏季新款\"纯棉\"短袖T恤 男·女同款\n"),
              std::string::npos)
        << result.out;
}

TEST_F(OfferCommandTest, WritesAnAlibabaPackageInUtf16) {
    m_market.serve("/offer/77.html", page(readFixture("detail/alibaba_price_range.html")));
    const fs::path package = m_dir / "out.csv";

    const ProcessResult result = offer({"77", "--kind", "4", "--out", package.string()});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string bytes = fileBytes(package);
    // Stops here on a short file, since size() - 6 below would wrap round and substr would throw.
    ASSERT_GT(bytes.size(), 1088U);
    // The length is given because a literal with zero bytes, like the one below, would otherwise
    // be cut at its first zero. FF FE is the byte order mark of UTF-16LE.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE", 2));
    // The row's CR LF in UTF-16LE, then the closing 16-bit zero.
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\r\0\n\0\0\0", 6));
}

TEST_F(OfferCommandTest, AlibabaKindMapsTheFeaturesThroughThePostingForm) {
    m_market.serve("/offer/77.html", page(readFixture("detail/alibaba_sku.html")));
    // The form answers with HTML-escaped JSON that pairs each feature name with its id: 颜色 is 3216
    // and 尺码 is 450. The package below must use these ids as keys.
    m_market.serve("/offer/post/fill_product_info.htm",
                   page(toGbk("{&quot;childrenFids&quot;:[],&quot;fid&quot;:3216,&quot;name&quot;:"
                              "&quot;颜色&quot;},{&quot;childrenFids&quot;:[],&quot;fid&quot;:450,"
                              "&quot;name&quot;:&quot;尺码&quot;}")));
    // The template's line breaks stand as the two-character markers in the settings file.
    std::ofstream(optionsDir() / "options.ini", std::ios::binary | std::ios::app)
        << "[posting_form]\r\ntemplate=sid=abc\\r\\n\\r\\nsecondCategoryId={cate}\r\n";
    const fs::path package = m_dir / "out.csv";

    const ProcessResult result = offer({"77", "--kind", "4", "--out", package.string()});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto forms = m_market.requestsTo("/offer/post/fill_product_info.htm");
    ASSERT_EQ(forms.size(), 1U);
    // The template is split at its blank line: the part before it, sid=abc, is sent as the cookie,
    // and the part after it is the body, with {cate} replaced by the category id.
    EXPECT_EQ(forms[0].body, "secondCategoryId=1038378");
    EXPECT_EQ(forms[0].header("Cookie"), "sid=abc");
    // Skips the two bytes of the byte order mark before converting.
    const std::string text = utf16leToUtf8(fileBytes(package).substr(2));
    // JSON inside a CSV field, so each of its quotes is doubled. The values of one feature are
    // joined with a bar under its id, while specAttributes below holds the single value of each
    // feature for one variant.
    EXPECT_NE(text.find(R"("{""3216"":""红色|蓝色"",""450"":""XL"",""4341"")"), std::string::npos)
        << text;
    EXPECT_NE(text.find(R"({""specAttributes"":{""3216"":""红色"",""450"":""XL""})"),
              std::string::npos);
    EXPECT_NE(text.find(R"("{""3216"":[{""蓝色"":""img/ibank/2017/blue.jpg""},)"),
              std::string::npos);
}

TEST_F(OfferCommandTest, RefusesWhatGivesNoItem) {
    m_market.serve("/offer/5.html", page(toGbk("<html>已下架</html>")));
    const fs::path package = m_dir / "out.csv";

    // The page is served and read, but it has no title to build a row from. The next call fails
    // earlier, because ../5 is not an offer id. Neither may leave a package behind.
    const ProcessResult noTitle = offer({"5", "--out", package.string()});
    EXPECT_NE(noTitle.exitCode, 0);
    EXPECT_NE(noTitle.err.find("没有标题"), std::string::npos) << noTitle.err;

    const ProcessResult notAnId = offer({"../5", "--out", package.string()});
    EXPECT_NE(notAnId.exitCode, 0);

    EXPECT_FALSE(fs::exists(package));
    // An unknown kind and an unknown command are usage errors with exit code 2, even though offer
    // 5 itself is served.
    EXPECT_EQ(offer({"5", "--kind", "3"}).exitCode, 2);
    EXPECT_EQ(run({"nonsense"}).exitCode, 2);
}

// A file at --out stays as it is, with nothing downloaded, unless --overwrite is given.
TEST_F(OfferCommandTest, AFileAtOutIsReplacedOnlyWhenAsked) {
    m_market.serve("/offer/123456.html", page(readFixture("detail/taobao.html")));
    const fs::path package = m_dir / "out.csv";
    std::ofstream(package, std::ios::binary) << "an earlier package";

    const ProcessResult refused = offer({"123456", "--out", package.string()});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("已经存在：加 --overwrite 替换它"), std::string::npos)
        << refused.err;
    EXPECT_EQ(fileBytes(package), "an earlier package");
    // The check for an existing file comes before the download, so a refused command costs no
    // request.
    EXPECT_TRUE(m_market.requests().empty());

    const ProcessResult replaced = offer({"123456", "--out", package.string(), "--overwrite"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    // No --kind is given here, and the package still begins with the version line that kind 5
    // writes.
    EXPECT_EQ(gbkToUtf8(fileBytes(package)).rfind("version 1.00,", 0), 0U);
}

TEST_F(OfferCommandTest, AnUnreadableSettingsFileStopsTheCommand) {
    const fs::path ini = optionsDir() / "options.ini";
    // create_symlink throws if the name is taken, so a settings file already there has to go
    // first.
    fs::remove(ini);
    // /dev/zero opens without error but never reaches an end, so the command has to give up on it
    // instead of reading until the file is finished.
    fs::create_symlink("/dev/zero", ini);

    const ProcessResult result = offer({"123456", "--out", (m_dir / "out.csv").string()});

    EXPECT_EQ(result.exitCode, 7) << result.err;
    EXPECT_NE(result.err.find("无法读取设置文件 " + ini.string()), std::string::npos) << result.err;
    // A settings failure ends the command before any download or package, rather than letting it
    // go on with default settings.
    EXPECT_TRUE(m_market.requests().empty());
    EXPECT_FALSE(fs::exists(m_dir / "out.csv"));
}

// The offer is recorded as every harvested item is, and the skip-copied setting, which leaves
// copied offers out of a list, does not refuse the one offer the seller names.
TEST_F(OfferCommandTest, RecordsTheOfferAndCopiesItAgainWhenAsked) {
    m_market.serve("/offer/123456.html", page(readFixture("detail/taobao.html")));
    // Appended in GBK, the value's encoding in the settings file, so the settings already there
    // stay as they are.
    std::ofstream(optionsDir() / "options.ini", std::ios::binary | std::ios::app)
        << "[RUN]\r\nskipcopied=" << toGbk("真") << "\r\n";

    // Both runs share one options directory, so the second finds the offer already recorded by the
    // first and must still write its package.
    for (const char* name : {"first.csv", "again.csv"}) {
        const ProcessResult result = offer({"123456", "--out", (m_dir / name).string()});
        ASSERT_EQ(result.exitCode, 0) << name << ": " << result.err;
        EXPECT_TRUE(fs::exists(m_dir / name));
    }

    // Opened only after both commands have ended, so it reads what they left on disk.
    auto catalogue = Catalogue::open(catalogueFile(optionsDir()));
    ASSERT_TRUE(catalogue.ok()) << catalogue.failure().message;
    const auto history = (*catalogue)->history("123456");
    ASSERT_EQ(history.size(), 2U);
    // The history runs from oldest to newest, so back() is the second copy. The package path is
    // recorded as an absolute one.
    EXPECT_EQ(history.back().package, fs::absolute(m_dir / "again.csv").string());
}

// One offer is a run of one: its package is the package a harvest of a list holding just
// that offer writes, links handled, pictures and variants alike. Only what every run makes
// afresh differs: the picture names (time-stamped digests) and the custom property ids.
class SingleOfferRunTest : public ListHarvestTest {
protected:
    // Puts # for each run of 32 lowercase hex digits and each eight-digit number starting with
    // 999, such as 99912345. The word boundaries leave a longer number that merely contains such
    // digits alone. What is left must be equal in both packages.
    static std::string withoutFreshNames(const std::string& package) {
        const std::regex fresh("[0-9a-f]{32}|\\b999[0-9]{5}\\b");
        return std::regex_replace(package, fresh, "#");
    }
};

TEST_F(SingleOfferRunTest, OfferAndHarvestWriteTheSameRow) {
    PicturedOffer offer;
    offer.title = "宝贝710001";
    // Description and pictures all come from the fake marketplace, so both runs can download
    // everything the page points to.
    offer.descriptionAddress = m_market.origin() + "/desc/710001.js";
    offer.mainPictures = {m_market.origin() + "/pic/main.jpg"};
    offer.colourPictures = {{m_market.origin() + "/pic/red.jpg", "红色"},
                            {m_market.origin() + "/pic/blue.jpg", "蓝色"}};
    FakeResponse page;
    page.body = picturedOfferPage(offer);
    m_market.serve("/offer/710001.html", page);
    FakeResponse description;
    // The link gives the link handling something to do: its address must vanish from the row while
    // its text 店铺 stays.
    description.body = offerDetailsScript(R"(<p>图文</p><a href="http://shop.example/x">店铺</a>)");
    m_market.serve("/desc/710001.js", description);
    for (const char* name : {"main", "red", "blue"}) {
        FakeResponse picture;
        picture.body = fakeJpeg(name, 3000);
        m_market.serve("/pic/" + std::string(name) + ".jpg", picture);
    }
    writeList({"710001"});
    const fs::path single = m_dir / "single.csv";

    // This fixture has no offer() helper, so the command word and --options are spelled out. The
    // harvest runs second, on an offer the first run has already recorded, and must write it all
    // the same.
    const ProcessResult offered = run({"offer", "710001", "--kind", "5", "--out", single.string(),
                                       "--options", optionsDir().string()});
    const ProcessResult harvested = run(harvestArguments({"--kind", "5"}));

    ASSERT_EQ(offered.exitCode, 0) << offered.err;
    ASSERT_EQ(harvested.exitCode, 0) << harvested.err;
    const std::string row = withoutFreshNames(gbkToUtf8(fileBytes(m_package)));
    EXPECT_EQ(withoutFreshNames(gbkToUtf8(fileBytes(single))), row);
    // Each # is a picture name made afresh. The main picture comes first, then one entry for each
    // colour with the colour's name, in the order of the page.
    EXPECT_NE(row.find("#:1:0:|;#:2:0:红色|;#:2:0:蓝色|;"), std::string::npos) << row;
    // The settings' link handling (remove: the text stays) ran for both.
    EXPECT_EQ(row.find("shop.example"), std::string::npos) << row;
    EXPECT_NE(row.find("店铺"), std::string::npos);
    EXPECT_NE(row.find("红色"), std::string::npos);
    // And each package has its pictures beside it.
    EXPECT_TRUE(fs::is_directory(m_dir / "single"));
    EXPECT_TRUE(fs::is_directory(m_dir / "out"));
}

}  // namespace
}  // namespace quobix::test
