// The 商机助理 kind's 1688 feature matching against the fake marketplace: the posting form's
// request as it arrives, both passes over the form's definitions, the SPU look-ups, and what
// hostile answers and attribute names must not do.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "harvest/features/feature_definition_reader.h"
#include "harvest/features/feature_matching.h"
#include "harvest/features/posting_form.h"
#include "support/fake_marketplace.h"
#include "support/web_test_helpers.h"
#include "web/cookie_store.h"
#include "web/web_settings.h"

namespace quobix {
namespace {

using test::FakeResponse;
using test::RecordedRequest;

constexpr std::string_view kFormPath = "/offer/post/fill_product_info.htm";
constexpr std::string_view kSpuPath = "/spu/ajax/getLevelInfoByPath.htm";
constexpr std::string_view kSpuQueryStart =
    "callback=jQuery172097093808716732_1472268712951&catId=1038378&pathValues=";

// The form's definitions as the marketplace writes them: HTML-escaped JSON on one line.
// 颜色 and 尺码 have no children; 品牌 has a child attribute that the SPU look-up names.
std::string definition(std::string_view children, std::string_view fid, std::string_view name,
                       std::string_view values) {
    return "{&quot;childrenFids&quot;:[" + std::string(children) +
           "],&quot;fid&quot;:" + std::string(fid) + ",&quot;name&quot;:&quot;" +
           std::string(name) + "&quot;,&quot;featureValues&quot;:[" + std::string(values) + "]},";
}

std::string value(std::string_view text, std::string_view vid) {
    return "{&quot;value&quot;:&quot;" + std::string(text) +
           "&quot;,&quot;vid&quot;:" + std::string(vid) + "}";
}

std::string formPage() {
    return "<html><form><input type=\"hidden\" name=\"features\" value=\"[" +
           definition("", "3216", "颜色", value("红色", "28320") + "," + value("蓝色", "28340")) +
           definition("", "450", "尺码", value("XL", "101")) +
           definition("2176", "1398", "品牌", value("星河", "90001")) +
           definition("", "7", "尺寸(cm)", "") + definition("", "8", "容量/ml+", "") +
           "]\">\n</form></html>\n";
}

// The look-up's answers: the brand's level names the series, which has children of its own;
// the series' level names the model.
constexpr std::string_view kBrandLevel =
    R"(jQuery172097093808716732_1472268712951({"data":[{"fid":2176,"name":"系列",)"
    R"("childrenFids":[2177],"values":[{"value":"晨光","vid":777},{"value":"暮色","vid":778}]}]}))"
    "\n";
constexpr std::string_view kSeriesLevel =
    R"(jQuery172097093808716732_1472268712951({"data":[{"fid":2177,"name":"型号",)"
    R"("childrenFids":[],"values":[{"value":"T1","vid":5}]}]}))"
    "\n";

class FeatureMatching : public ::testing::Test {
protected:
    void SetUp() override {
        web::CookieStore::system().clear();
        m_hosts.set(HostKey::Offer, m_market.origin());
        m_hosts.set(HostKey::Spu, m_market.origin());
    }
    void TearDown() override { web::CookieStore::system().clear(); }

    void serveSpu(std::string_view brandLevel, std::string_view seriesLevel) {
        m_market.serve(std::string(kSpuPath) + "?" + std::string(kSpuQueryStart) + "1398%3A90001",
                       test::page(test::toGbk(brandLevel)));
        m_market.serve(
            std::string(kSpuPath) + "?" + std::string(kSpuQueryStart) + "1398%3A90001%3E2176%3A777",
            test::page(test::toGbk(seriesLevel)));
    }

    std::vector<std::string> spuPathValues() const {
        std::vector<std::string> paths;
        for (const RecordedRequest& request : m_market.requestsTo(kSpuPath)) {
            EXPECT_TRUE(request.query.starts_with(kSpuQueryStart)) << request.query;
            paths.push_back(request.query.substr(kSpuQueryStart.size()));
        }
        return paths;
    }

    test::FakeMarketplace m_market;
    Hosts m_hosts;
};

TEST_F(FeatureMatching, PostingFormRequestAsTheMarketplaceSeesIt) {
    web::CookieStore::system().set(
        {.domain = "127.0.0.1", .httpOnly = true, .name = "_nk_", .value = "seller"});
    web::CookieStore::system().set({.domain = "127.0.0.1", .name = "login", .value = "yes"});
    m_market.serve(std::string(kFormPath), test::page(test::toGbk(formPage())));

    const std::string answer =
        requestPostingForm("1038378",
                           "tokenonly; _nk_=template; "
                           "tbsnid=abc\r\n\r\n_csrf_token=&secondCategoryId={cate}&catType=0",
                           m_hosts);

    EXPECT_EQ(answer, formPage());
    const std::vector<RecordedRequest> requests = m_market.requestsTo(kFormPath);
    ASSERT_EQ(requests.size(), 1U);
    const RecordedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, "_csrf_token=&secondCategoryId=1038378&catType=0");
    // The store's login (HttpOnly included) wins on a name both have; the template's other
    // cookies follow.
    EXPECT_EQ(request.header("Cookie"), "_nk_=seller; login=yes; tokenonly; tbsnid=abc");

    const std::vector<std::string> lines = request.headerLines();
    const std::vector<std::string> expected{
        "User-Agent: Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/31.0.1650.63 Safari/537.36 TheWorld 6",
        "content-type: application/x-www-form-urlencoded",
        "Referer: " + m_market.origin() +
            "/offer/post/choose_category.htm?operator=new&fromWhere=normal",
    };
    std::size_t previous = 0;
    for (const std::string& line : expected) {
        const auto at = std::find(lines.begin(), lines.end(), line);
        ASSERT_NE(at, lines.end()) << line;
        const auto position = static_cast<std::size_t>(at - lines.begin());
        EXPECT_GE(position, previous) << line;
        previous = position;
    }
}

TEST_F(FeatureMatching, TemplateWithoutCookiesAndCategoriesThatSendNothing) {
    m_market.serve(std::string(kFormPath), test::page(test::toGbk(formPage())));

    requestPostingForm("1038378", "secondCategoryId={cate}", m_hosts);
    ASSERT_EQ(m_market.requestsTo(kFormPath).size(), 1U);
    EXPECT_EQ(m_market.requestsTo(kFormPath)[0].body, "secondCategoryId=1038378");
    EXPECT_EQ(m_market.requestsTo(kFormPath)[0].header("Cookie"), "");

    // The id goes into the body and into look-up addresses: only digits are sent.
    for (const std::string catId : {"", "12&x=1", "12 3"}) {
        EXPECT_EQ(requestPostingForm(catId, "secondCategoryId={cate}", m_hosts), "") << catId;
    }
    EXPECT_EQ(m_market.requestsTo(kFormPath).size(), 1U);
}

TEST_F(FeatureMatching, BothPassesAndTheSpuLookUps) {
    serveSpu(kBrandLevel, kSeriesLevel);
    std::string page = formPage();

    const std::string features = matchFeatures(
        "1038378", "，颜色:红色|蓝色，尺码:XL，品牌:星河，系列:晨光，材质:棉，产地:中国，无冒号，",
        page, m_hosts);

    // 颜色 and 尺码 from the form; 品牌 too, and its children send the look-ups; 系列 only the
    // brand's look-up names (second pass); 材质 and 产地, unresolved neighbours, leave one "，";
    // the item without a colon is gone.
    EXPECT_EQ(features, R"(，"3216":"红色|蓝色"，"450":"XL"，"1398":"星河"，"2176":"晨光"，)");
    EXPECT_EQ(spuPathValues(),
              (std::vector<std::string>{"1398%3A90001", "1398%3A90001%3E2176%3A777"}));
    EXPECT_EQ(page, formPage() + std::string(kBrandLevel) + std::string(kSeriesLevel));
}

TEST_F(FeatureMatching, ListsWithoutResolvableItems) {
    struct Case {
        std::string name;
        std::string catId;
        std::string attributes;
        std::string features;
    };
    const std::vector<Case> cases{
        {"no attributes", "1038378", "，，", "，，"},
        {"nothing defined", "1038378", "，材质:棉，", "，"},
        {"only items without a colon", "1038378", "，甲，乙，", "，"},
        {"an empty item", "1038378", "，颜色:红色，，尺码:XL，",
         R"(，"3216":"红色"，"450":"XL"，)"},
    };
    for (const Case& c : cases) {
        std::string page = formPage();
        EXPECT_EQ(matchFeatures(c.catId, c.attributes, page, m_hosts), c.features) << c.name;
    }
    EXPECT_TRUE(m_market.requestsTo(kSpuPath).empty());
}

TEST_F(FeatureMatching, EmptyCategoryMatchesOverAnEmptyPageWithoutRequests) {
    std::string page = requestPostingForm("", "secondCategoryId={cate}", m_hosts);
    EXPECT_EQ(matchFeatures("", "，颜色:红色，品牌:星河，", page, m_hosts), "，");
    EXPECT_TRUE(m_market.requests().empty());
}

TEST_F(FeatureMatching, PatternCharactersInNamesAndValues) {
    // Escaped characters match themselves; the ones the table leaves alone either still match
    // or make a pattern that finds nothing, never a crash.
    std::string page = formPage();
    const std::string features = matchFeatures(
        "1038378",
        "，尺寸(cm):10.5，容量/ml+:2*3，a?b:1，^x$:2，{2}:3，x{:4，\\:5，((:6，[a-:7，颜色:红?，",
        page, m_hosts);
    EXPECT_EQ(features, R"(，"7":"10.5"，"8":"2*3"，"3216":"红?"，)");
    EXPECT_EQ(escapeFeatureText("(a)/b+c*d.e[f]g|h?^${"), R"(\(a\)\/b\+c\*d\.e\[f\]g\|h?^${)");
}

TEST_F(FeatureMatching, HostileAnswersStayBounded) {
    // A look-up that is not JSON adds its text and names nothing; a huge one adds only up to
    // its cap; the brand itself stays resolved from the form.
    const std::string huge(3u << 20, 'x');
    serveSpu("<html>502 Bad Gateway</html>", huge);
    std::string page = formPage();
    EXPECT_EQ(matchFeatures("1038378", "，品牌:星河，系列:晨光，", page, m_hosts),
              R"(，"1398":"星河"，)");
    EXPECT_EQ(page, formPage() + "<html>502 Bad Gateway</html>");

    serveSpu(huge, kSeriesLevel);
    page = formPage();
    matchFeatures("1038378", "，品牌:星河，", page, m_hosts);
    EXPECT_EQ(page.size(), formPage().size() + kMaxSpuAnswerBytes);

    // Several megabytes of near-definitions: every search ends, nothing matches.
    std::string hostile;
    while (hostile.size() < (4u << 20)) {
        hostile += "childrenFids&quot;:[1,&quot;fid&quot;:12,:34,(((";
    }
    EXPECT_EQ(matchFeatures("1038378", "，颜色:红色，尺码:XL，", hostile, m_hosts), "，");
}

TEST_F(FeatureMatching, LookUpThatNeverEndsAddsNothing) {
    FakeResponse stalled = test::page(test::toGbk(std::string(kBrandLevel)));
    stalled.stall = true;
    m_market.serve(std::string(kSpuPath), stalled);
    web::WebSettings quick;
    quick.lowSpeedTime = std::chrono::seconds(1);
    web::ScopedWebSettings limits(quick);

    std::string page = formPage();
    EXPECT_EQ(matchFeatures("1038378", "，品牌:星河，系列:晨光，", page, m_hosts),
              R"(，"1398":"星河"，)");
    EXPECT_EQ(page, formPage());
}

}  // namespace
}  // namespace quobix
