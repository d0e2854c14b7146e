// Whole 商机助理 runs: several offers through the posting form, the SPU look-up and the
// pictures on the fake marketplace, read back from the UTF-16LE package.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "text/strings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

// Harvests three offers into one package of the Alibaba kind and compares the bytes and fields of
// the file with what the pages held. SetUp() puts the posting form and the SPU look-up in place,
// serveOffer() builds an offer's page and pictures and adds its row to the list, and one run then
// takes them all. The form's definitions decide which attributes of a page get into the package,
// and the look-up adds those below a chosen value. rowsByTitle() finds the rows again whatever
// order they were written in.
constexpr std::string_view kFormPath = "/offer/post/fill_product_info.htm";
constexpr std::string_view kSpuPath = "/spu/ajax/getLevelInfoByPath.htm";

// The posting form's definitions for category 1038378 (HTML-escaped JSON): 颜色 pictured,
// 尺码, and 品牌, whose children the SPU look-up names.
std::string formPage() {
    // Only fid 1398 names a child, 2176, so it alone leads to a look-up, and the vid 90001 of its
    // value is what that request has to carry. 尺码 comes without values, and XL is still expected
    // in the package under 450.
    return "<input type=\"hidden\" value=\"["
           "{&quot;childrenFids&quot;:[],&quot;fid&quot;:3216,&quot;name&quot;:&quot;颜色&quot;,"
           "&quot;featureValues&quot;:[{&quot;value&quot;:&quot;红色&quot;,&quot;vid&quot;:28320}]}"
           ","
           "{&quot;childrenFids&quot;:[],&quot;fid&quot;:450,&quot;name&quot;:&quot;尺码&quot;,"
           "&quot;featureValues&quot;:[]},"
           "{&quot;childrenFids&quot;:[2176],&quot;fid&quot;:1398,&quot;name&quot;:&quot;品牌&quot;"
           ","
           "&quot;featureValues&quot;:[{&quot;value&quot;:&quot;星河&quot;,&quot;vid&quot;:90001}]}"
           "]\">\n";
}

struct AlibabaOffer {
    std::string id;
    std::string catId;
    std::string attributes;  // the attribute sentence, items closed by "，"
    bool variants = false;   // two-dimension variants with pictured colours
};

class FeatureMatchingRunTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        // A fatal assertion inside a helper only returns from that helper. The macro makes SetUp()
        // stop as well, so the test does not go on with a package of the wrong kind.
        ASSERT_NO_FATAL_FAILURE(useAlibabaKindFromSettings());
        // The form knows category 1038378; any other gets the login page, as a refused form.
        m_market.serve(std::string(kFormPath), [](const RecordedRequest& request) {
            FakeResponse response;
            // The closing & ends the number, so a longer category id that begins with 1038378
            // would not get the form. Offer 100003 with category 555 takes the login page.
            response.body =
                toGbk(request.body.find("secondCategoryId=1038378&") != std::string::npos
                          ? formPage()
                          : "<html>请登录</html>");
            return response;
        });
        // The child 2176 is defined here and not in the form, so 系列:晨光 can reach the package under
        // 2176 only when the look-up was made.
        FakeResponse brandLevel;
        brandLevel.body = toGbk(R"(jQuery({"data":[{"fid":2176,"name":"系列","childrenFids":[],)"
                                R"("values":[{"value":"晨光","vid":777}]}]}))");
        m_market.serve(std::string(kSpuPath), brandLevel);
    }

    std::string at(const std::string& path) const { return m_market.origin() + path; }

    void serveOffer(const AlibabaOffer& offer) {
        std::string sku = R"("sku":{)";
        if (offer.variants) {
            sku += R"("skuProps":[{"value":[)"
                   R"({"imageUrl":"https://cbu01.alicdn.com/img/ibank/red.jpg","name":"红色"},)"
                   R"({"imageUrl":"https://cbu01.alicdn.com/img/ibank/blue.jpg","name":"蓝色"}],)"
                   R"("prop":"颜色"},{"value":[{"name":"XL"}],"prop":"尺码"}],)"
                   R"("skuMap":{"红色&gt;XL":{"canBookCount":100,"discountPrice":"12.50"},)"
                   R"("蓝色&gt;XL":{"canBookCount":60,"discountPrice":"12.50"}},)";
        }
        sku += R"("priceRange":[[1, 12.5], [10, 11]],"max":"160"})";
        std::string gallery;
        for (const std::string n : {"1", "2"}) {
            const std::string path = "/pic/" + offer.id + "-" + n + ".jpg";
            gallery += "<li data-imgs='{\"preview\":\"" + at(path) + "_400.jpg\",\"original\":\"" +
                       at(path) + "\"}'></li>\n";
            FakeResponse picture;
            picture.contentType = "image/jpeg";
            picture.body = fakeJpeg(path, 3000);
            m_market.serve(path, picture);
        }
        FakeResponse page;
        page.body = toGbk("<html><head><meta name=\"description\" content=\"阿里巴巴。这是宝贝" +
                          offer.id + "的详细页面。" + offer.attributes +
                          "。我们还为您精选\" />\n<script>var iDetailConfig = {'catid':'" +
                          offer.catId + "','unit':'双'};\nvar iDetailData = {" + sku +
                          "};</script></head>\n<body><ul>\n" + gallery +
                          "</ul>\n<table><tr><td class=\"de-value\">&yen;12.50</td></tr>"
                          "</table></body></html>");
        m_market.serve("/offer/" + offer.id + ".html", page);
        m_list.append(itemRows({offer.id}));
    }

    // The rows by title.
    std::map<std::string, std::vector<std::string>> rowsByTitle() const {
        std::map<std::string, std::vector<std::string>> rows;
        for (std::vector<std::string>& fields : alibabaRows(m_package)) {
            // ASSERT cannot be used in a function that returns a value, so a row of another length
            // is reported here and then left out by the check below, which keeps fields[1] within
            // range. The titles keep their quotes as keys.
            EXPECT_EQ(fields.size(), 25U);
            if (fields.size() == 25U) {
                rows[fields[1]] = std::move(fields);
            }
        }
        return rows;
    }
};

TEST_F(FeatureMatchingRunTest, SeveralOffersThroughTheWholePipeline) {
    serveOffer(
        {"100001", "1038378", "颜色:红色,蓝色，尺码:XL，品牌:星河，系列:晨光，材质:棉，", true});
    serveOffer({"100002", "1038378", "材质:棉，产地:中国，", false});
    serveOffer({"100003", "555", "颜色:红色，", false});

    runToEnd();

    // The package: BOM, the fixed 1,086-byte header, rows ended by CR LF, two zero bytes.
    const std::string bytes = fileBytes(m_package);
    // BOM and header take 1,086 bytes and the closing zeros 2, so a file of more than 1,088 bytes
    // holds row text, and the substr() calls below stay in range.
    ASSERT_GT(bytes.size(), 1088U);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.substr(1084, 2), std::string("\n\0", 2)) << "the header's last LF";
    // The length 6 is given because the text has zero bytes in it; without it the string would end
    // at the first one.
    EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\r\0\n\0\0\0", 6));
    EXPECT_EQ(bytes.size() % 2, 0U);

    const auto rows = rowsByTitle();
    ASSERT_EQ(rows.size(), 3U);
    const std::vector<std::string>& sku = rows.at("\"宝贝100001\"");
    EXPECT_EQ(sku[2], "1038378");
    // 材质 is missing here because neither the form nor the look-up defines it. 4341 is the price
    // range of the page, [[1, 12.5], [10, 11]], written as 1,,12.5;10,,11.
    EXPECT_EQ(sku[9], R"("{""3216"":""红色|蓝色"",""450"":""XL"",""1398"":""星河"",)"
                      R"(""2176"":""晨光"",""4341"":""1,,12.5;10,,11"",""1459"":""双"",)"
                      R"(""8021"":""12.50""}")");
    EXPECT_EQ(sku[11], R"("[{""specAttributes"":{""3216"":""红色"",""450"":""XL""},)"
                       R"(""amountOnSale"":100,""discountPrice"":""12.50""},)"
                       R"({""specAttributes"":{""3216"":""蓝色"",""450"":""XL""},)"
                       R"(""amountOnSale"":60,""discountPrice"":""12.50""}]")");
    EXPECT_EQ(sku[12], R"("{""3216"":[{""蓝色"":""img/ibank/blue.jpg""},)"
                       R"({""红色"":""img/ibank/red.jpg""},]}")");

    // Both main pictures stored beside the package, the second one first in the list.
    const std::string& imageList = sku[3];
    ASSERT_TRUE(imageList.starts_with('"') && imageList.ends_with('"')) << imageList;
    const std::vector<std::string> pictures =
        split(imageList.substr(1, imageList.size() - 2), "|;");
    ASSERT_EQ(pictures.size(), 2U) << imageList;
    for (std::size_t k = 0; k < 2; ++k) {
        // An entry has three parts between colons: the first is the stored file's name without
        // .ali, the last a position. For k = 0 the position is 1 and the picture is 100001-2.jpg,
        // for k = 1 they are 0 and 100001-1.jpg.
        const std::vector<std::string> entry = split(pictures[k], ":");
        ASSERT_EQ(entry.size(), 3U) << pictures[k];
        EXPECT_EQ(entry[2], std::to_string(1 - k));
        EXPECT_EQ(fileBytes(m_dir / "out" / "pkg" / (entry[0] + ".ali")),
                  fakeJpeg("/pic/100001-" + std::to_string(2 - k) + ".jpg", 3000));
    }

    // Nothing the form defines: the attributes go, the tiers, unit and price stay.
    EXPECT_EQ(rows.at("\"宝贝100002\"")[9],
              R"("{""4341"":""1,,12.5;10,,11"",""1459"":""双"",""8021"":""12.50""}")");
    // A refused form: no definitions, no look-ups.
    EXPECT_EQ(rows.at("\"宝贝100003\"")[9], rows.at("\"宝贝100002\"")[9]);

    EXPECT_EQ(m_market.requestsTo(kFormPath).size(), 3U);
    const auto lookUps = m_market.requestsTo(kSpuPath);
    ASSERT_EQ(lookUps.size(), 1U) << "only 品牌 has children";
    EXPECT_TRUE(lookUps[0].query.ends_with("&catId=1038378&pathValues=1398%3A90001"))
        << lookUps[0].query;
}

}  // namespace
}  // namespace quobix::test
