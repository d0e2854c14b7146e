// quobix-cli inspect, run as a real process: saved pages of both layouts and offers from the
// fake marketplace; the JSON read back by Python's own json module.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli_test.h"
#include "support/web_test_helpers.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

// Runs the inspect command as its own process with this test's options directory. The tests look
// at the command from outside: its exit code, what it printed, and the requests that reached the
// fake marketplace. JSON output goes through python(), so a fault in the command's JSON writer
// shows up as a load error or a different value in an independent parser.
class InspectCommandTest : public CliTest {
protected:
    ProcessResult inspect(std::vector<std::string> words) {
        // The command word goes first and the options directory last, so a test passes only the
        // words it is about. Even inspect({}) therefore runs with --options.
        words.insert(words.begin(), "inspect");
        words.insert(words.end(), {"--options", optionsDir().string()});
        return run(words);
    }

    // `expression` over the JSON object `d` that Python's json module read from `json`,
    // written back compactly (json.dumps, UTF-8, the members of objects by name).
    std::string python(const std::string& json, const std::string& expression) {
        // Each call overwrites the same file, so only the last JSON remains. The file lies in
        // m_dir, which the last test lists, and that list allows for this name.
        const fs::path file = m_dir / "inspect.json";
        // The temporary stream is closed at the end of this statement, so the bytes are on disk
        // before Python opens the file.
        std::ofstream(file, std::ios::binary) << json;
        // The expression is pasted in unescaped, so it must be a single Python expression over
        // `d`. Writing encoded bytes to stdout.buffer keeps the text UTF-8 whatever the locale,
        // and no newline is added, so callers can compare the whole result.
        const std::string script =
            "import json, sys\n"
            "d = json.load(open(sys.argv[1], encoding=\"utf-8\"))\n"
            "sys.stdout.buffer.write(json.dumps(" +
            expression + ", ensure_ascii=False, sort_keys=True).encode())\n";
        return pythonOutput(script, file, json);
    }
};

TEST_F(InspectCommandTest, JsonOfAMarkedPageReadsAsThePageWroteIt) {
    const ProcessResult result =
        inspect({"--page", fixturePath("detail/taobao_sku.html"), "--json"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(m_market.requests().empty()) << "a saved page needs no request";
    // Amounts are strings in the JSON: as a number "10.40" would come back as 10.4. In the
    // location, city stands before province because members are sorted by name, not because the
    // command writes them so.
    EXPECT_EQ(python(result.out,
                     "[d[\"layout\"], d[\"title\"], d[\"category\"], d[\"unit\"], "
                     "d[\"referencePrice\"], d[\"stock\"], d[\"location\"]]"),
              R"(["marked", "纯棉圆领卫衣", "1031918", "件", "10.40", "200", )"
              R"({"city": "义乌", "province": "浙江"}])");
    // A variant that is sold out is still listed. The stocks 120, 80 and 0 add up to the 200
    // expected for the whole offer above.
    EXPECT_EQ(python(result.out,
                     "[[v[\"values\"], v[\"price\"], v[\"stock\"]] for v in "
                     "d[\"variants\"]]"),
              R"([[["红色", "M"], "10.40", "120"], [["红色", "XL"], "10.45", "80"], )"
              R"([["蓝色", "M"], "12.00", "0"]])");
    // Several values of one attribute come as one string joined by commas, not as a list.
    EXPECT_EQ(python(result.out, "[[a[\"name\"], a[\"value\"]] for a in d[\"attributes\"]]"),
              R"([["颜色", "红色,蓝色"], ["尺码", "M,XL"]])");
    // The marked layout names no feature ids, so they are not among the missing values.
    EXPECT_EQ(python(result.out, "d[\"lacked\"]"),
              R"(["priceTiers", "mainPictures", "descriptionAddress"])");
}

TEST_F(InspectCommandTest, JsonOfTheDataLayoutsKeepsQuotesBackslashesAndFeatureIds) {
    const ProcessResult desktop =
        inspect({"--page", fixturePath("detail/current_offer.html"), "--json"});
    ASSERT_EQ(desktop.exitCode, 0) << desktop.err;
    // Each tier holds the smallest quantity it applies to: 9.90 from 1 piece, 8.80 from 10. With
    // nothing missing, "lacked" is an empty list rather than absent.
    EXPECT_EQ(python(desktop.out,
                     "[d[\"layout\"], d[\"title\"], d[\"category\"], "
                     "d[\"priceTiers\"], d[\"descriptionAddress\"], d[\"lacked\"]]"),
              R"(["current-desktop", "星河纯棉圆领卫衣", "1031918", [{"minimum": "1", )"
              R"("price": "9.90"}, {"minimum": "10", "price": "8.80"}], )"
              R"("http://market.test/desc/offer.js", []])");
    // Python's + joins both lists, so one comparison covers them: pairs are features, triples are
    // sale properties. Colour has the id 3216 in both, but only the sale property splits its
    // values into a list.
    EXPECT_EQ(python(desktop.out,
                     "[[f[\"name\"], f[\"fid\"]] for f in d[\"features\"]] + "
                     "[[s[\"name\"], s[\"fid\"], s[\"values\"]] for s in "
                     "d[\"saleProperties\"]]"),
              R"([["品牌", "2176"], ["型号", "1398"], ["颜色", "3216"], ["尺码", "450"], )"
              R"(["适用季节", "7869"], ["颜色", "3216", ["红色", "天蓝"]], )"
              R"(["尺码", "450", ["M", "XL"]]])");
    EXPECT_EQ(python(desktop.out, "[len(d[\"mainPictures\"]), d[\"variantPictures\"][1]]"),
              R"([3, {"address": "http://market.test/img/ibank/blue.jpg", "value": "天蓝"}])");

    // Keys with a double quote and a backslash, written as the marked page's script writes
    // them (\" and \\), come through the JSON intact.
    const ProcessResult mobile =
        inspect({"--page", fixturePath("detail/current_mobile.html"), "--json"});
    ASSERT_EQ(mobile.exitCode, 0) << mobile.err;
    // The title keeps the page's entity while decodedTitle has the real quote. The raw literal
    // holds JSON text: 5\\\"寸 decodes to 5\"寸 and A\\\\B to A\\B, so the variant values still
    // carry the script's own escapes.
    EXPECT_EQ(python(mobile.out,
                     "[d[\"layout\"], d[\"title\"], d[\"decodedTitle\"], "
                     "[v[\"values\"][0] for v in d[\"variants\"]]]"),
              R"(["current-mobile", "户外折叠椅 5&quot;寸靠背", "户外折叠椅 5\"寸靠背", )"
              R"(["5\\\"寸", "A\\\\B", "蓝色"]])");
}

TEST_F(InspectCommandTest, ACurrentPageWithOnlyTheOtherHomesIsReadWhole) {
    const std::string file = fixturePath("detail/current_components.html");
    const ProcessResult result = inspect({"--page", file, "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // "homes" tells where in the page's data a value was found. The reference price equals the
    // price of the single tier, and the brand keeps its &amp; because attribute values are not
    // decoded here.
    EXPECT_EQ(python(result.out,
                     "[d[\"title\"], d[\"priceTiers\"], d[\"referencePrice\"], "
                     "[[a[\"name\"], a[\"value\"]] for a in d[\"attributes\"]], d[\"homes\"], "
                     "d[\"categoryName\"], d[\"lacked\"]]"),
              R"(["新疆和田大枣 干枣 500g袋装", [{"minimum": "2", "price": "8.70"}], "8.70", )"
              R"([["产地", "新疆"], ["净含量", "500g"], ["包装方式", "袋装,盒装"], )"
              R"(["品牌", "枣&amp;果"]], {"attributes": "CpvEnhance", "priceTiers": )"
              R"("mainPrice.fields.finalPriceModel", "title": "productTitle.fields.title"}, )"
              R"({"from": "leafCategoryName", "name": "干枣"}, ["features"]])");

    // The text report names the same sources after 取自, and the tier carries the unit: minimum 2
    // becomes 2袋起. Each expected piece ends in a line break, so nothing may follow it on its line.
    const ProcessResult text = inspect({"--page", file});
    for (const char* line : {"标题：新疆和田大枣 干枣 500g袋装（取自 productTitle.fields.title）\n",
                             "类目名称：干枣（取自 leafCategoryName）\n",
                             "价格区间：2袋起 8.70（取自 mainPrice.fields.finalPriceModel）\n",
                             "属性：4个（取自 CpvEnhance）\n"}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
    }

    // A row of the seller's Category table names the category before the page does.
    std::ofstream(optionsDir() / "categories.txt", std::ios::binary)
        << toGbk("1031910,T恤\r\n125068008,红枣");
    // The same page again, now with the table in place, so the run above had to come first. The
    // table's other row shows that a row is picked by its id and not by its position.
    const ProcessResult tabled = inspect({"--page", file});
    EXPECT_NE(tabled.out.find("类目名称：红枣（取自类目表）\n"), std::string::npos) << tabled.out;
}

TEST_F(InspectCommandTest, SavedPagesAreReadByTheirBytesWhateverTheirMetaSays) {
    const std::string utf8Page = readFixture("detail/saved_utf8_gbk_meta.html");
    const fs::path withMark = m_dir / "with_mark.html";
    // The three bytes are the UTF-8 byte order mark. The title expected is the same as without it,
    // so the mark must not end up in the text or change how the page is read.
    std::ofstream(withMark, std::ios::binary) << "\xEF\xBB\xBF" << utf8Page;
    const struct {
        std::string file;
        std::string title;
    } cases[] = {
        // UTF-8 bytes under <meta charset="gbk"/>, as a script saves a page.
        {fixturePath("detail/saved_utf8_gbk_meta.html"), "新疆和田大枣 干枣500g"},
        {withMark.string(), "新疆和田大枣 干枣500g"},
        // A GBK page that says it is GBK reads as before.
        {fixturePath("detail/taobao.html"),
         "星河&amp;晨光 夏季新款&quot;纯棉&quot;短袖T恤 男&middot;女同款"},
    };
    for (const auto& [file, title] : cases) {
        const ProcessResult result = inspect({"--page", file, "--json"});
        ASSERT_EQ(result.exitCode, 0) << file << "\n" << result.err;
        // json.dumps of a string returns it in quotes, so they are added by hand. That works only
        // for titles without a bare quote or backslash; the GBK title qualifies because its quotes
        // are still &quot; entities.
        EXPECT_EQ(python(result.out, "d[\"title\"]"), "\"" + title + "\"") << file;
    }
    const ProcessResult text = inspect({"--page", fixturePath("detail/saved_utf8_gbk_meta.html")});
    EXPECT_NE(text.out.find("所在地：新疆 和田\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  净含量：500g\n"), std::string::npos) << text.out;
}

TEST_F(InspectCommandTest, WhatIsNoOfferPageStopsWithAReason) {
    const fs::path removed = m_dir / "removed.html";
    std::ofstream(removed, std::ios::binary) << "<html><body>此宝贝已下架</body></html>";
    // Each case fails at another point: a page without an offer, a security check, a file that is
    // not there, an address that names no offer, and an offer the marketplace does not have.
    const struct {
        std::vector<std::string> words;
        std::string reason;
    } cases[] = {
        {{"--page", removed.string()}, "这不是宝贝页"},
        {{"--page", fixturePath("detail/security_check.html"), "--json"}, "安全验证"},
        {{"--page", (m_dir / "missing.html").string()}, "无法读取页面"},
        {{"http://elsewhere.test/item/5.html"}, "既不是宝贝 ID"},
        {{"555555"}, "宝贝 555555 没有详情页"},  // the fake answers 404 with nothing
    };
    for (const auto& [words, reason] : cases) {
        // inspect takes its words by value, so the words added there do not change the case, and
        // words[0] in the messages is still the first word given.
        const ProcessResult result = inspect(words);
        EXPECT_EQ(result.exitCode, 3) << words[0];
        EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
        // The reason goes to the error stream alone. With --json too, standard output stays empty,
        // so a reader of it gets no half-written object.
        EXPECT_EQ(result.out, "") << words[0];
    }
    EXPECT_EQ(inspect({}).exitCode, 2) << "an offer or a page is required";
    // The removed page on its own ends with 3, as in the loop above. Getting 2 shows that the
    // words are checked before the page is judged.
    EXPECT_EQ(inspect({"5", "--page", removed.string()}).exitCode, 2) << "not both";
}

TEST_F(InspectCommandTest, ReadsTheOfferFromTheConfiguredHostByIdOrAddress) {
    m_market.serve("/offer/123456.html", page(readFixture("detail/taobao.html")));

    const ProcessResult byId = inspect({"123456"});
    ASSERT_EQ(byId.exitCode, 0) << byId.err;
    // at(0) throws if the request never came, which fails the test cleanly where [0] would read
    // past the end.
    EXPECT_EQ(m_market.requestsTo("/offer/123456.html").at(0).query,
              "spm=0.0.0.0.G2RPwY&sk=consign");
    // The text report shows the decoded title, with real quotes and the middle dot. A page with no
    // variants still has a stock, and the missing values are listed by their Chinese names.
    for (const char* line :
         {"页面版式：标记版式\n", "标题：星河 晨光 夏季新款\"纯棉\"短袖T恤 男·女同款\n",
          "1688类目：1031910\n", "库存：5000\n", "所在地：浙江 金华\n", "  适用对象：男;女\n",
          "销售属性：0个SKU\n", "页面缺少：价格区间、参考价、主图、描述地址\n"}) {
        EXPECT_NE(byId.out.find(line), std::string::npos) << line << "\n" << byId.out;
    }

    // The address only names the offer: the page comes from the host of the settings.
    const ProcessResult byAddress =
        inspect({"https://detail.1688.com/offer/123456.html?spm=a1", "--json"});
    ASSERT_EQ(byAddress.exitCode, 0) << byAddress.err;
    // One request from each run: the address on another host was also answered by the fake
    // marketplace.
    EXPECT_EQ(m_market.requestsTo("/offer/123456.html").size(), 2U);
    EXPECT_EQ(python(byAddress.out, "d[\"decodedTitle\"]"),
              R"("星河 晨光 夏季新款\"纯棉\"短袖T恤 男·女同款")");
    // Nothing is written: no package, no list, no pictures.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) {
        // inspect.json was written by python() just above, not by the command.
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "options" || name == "output" || name == "inspect.json") << name;
    }
}

}  // namespace
}  // namespace quobix::test
