// The preview of one offer: the run's road with the next run's inputs (the pipeline, the row
// check, the package's finishing), its result as the package would have it, and a preview
// given up while it waits for the marketplace.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>

#include "harvest/run/offer_previewer.h"
#include "run_fixture.h"
#include "support/offer_pages.h"
#include "text/encoding.h"

namespace quobix::test {
namespace {

// An offer page in GBK with two variants, two main pictures and a colour picture for 红色 only, so
// its preview holds three pictures although it names two colours. The picture addresses are
// absolute, which is why they need `origin`.
std::string picturedSweatshirt(const std::string& origin) {
    return toGbk(
        "<html><head><meta name=\"description\" content=\"阿里巴巴。这是星河纯棉圆领卫衣的详细"
        "页面。品牌:星河，颜色:红色,天蓝，尺码:M,XL，。我们还为您精选\" />\n"
        "<script>var iDetailConfig = {'catid':'1031918','unit':'件','refPrice':'9.90'};\n"
        "var iDetailData = {\"sku\":{\"skuMap\":{\"红色&gt;M\":{\"canBookCount\":10,"
        "\"discountPrice\":\"9.90\",\"saleCount\":0},\"天蓝&gt;XL\":{\"canBookCount\":20,"
        "\"discountPrice\":\"11.00\",\"saleCount\":0}},\"max\":\"30\"}};</script></head>\n"
        "<body><ul><li data-imgs='{\"original\":\"" +
        origin +
        "/pic/main1.jpg\"}'></li>"
        "<li data-imgs='{\"original\":\"" +
        origin +
        "/pic/main2.jpg\"}'></li></ul>"
        "<script>var skuProps=[{\"value\":[{\"imageUrl\":\"" +
        origin + "/pic/red.jpg\",\"name\":\"红色\"}]}];</script></body></html>");
}

class OfferPreviewRunTest : public RunTest {
protected:
    void servePicture(const std::string& target) {
        FakeResponse picture;
        // The bytes come from the target itself, so a test can build the expected ones with the
        // same call.
        picture.body = fakeJpeg(target, 64);
        m_market.serve(target, picture);
    }

    // 预览 as the desktop program starts it, waited for.
    OfferPreview preview(const std::string& offerId) {
        std::promise<OfferPreview> result;
        const std::shared_ptr<PreviewTicket> ticket = session().startPreview(
            offerId, [&result](OfferPreview done) { result.set_value(std::move(done)); });
        std::future<OfferPreview> done = result.get_future();
        EXPECT_EQ(done.wait_for(kHangGuard), std::future_status::ready);
        return done.get();
    }
};

TEST_F(OfferPreviewRunTest, ShowsTheItemAsTheNextRunWouldPackageIt) {
    serveSweatshirtCategory();
    FakeResponse page;
    page.body = picturedSweatshirt(m_market.origin());
    m_market.serve("/offer/600001.html", page);
    for (const char* target : {"/pic/main1.jpg", "/pic/main2.jpg", "/pic/red.jpg"}) {
        servePicture(target);
    }
    session().setBrandWords({"星河"});
    session().setWizardOptions(
        {.removeBrandWords = true,
         .priceAdjustment = true,
         .priceRule = PriceRule{.operation = PriceOperation::Multiply, .operand = 2}});

    const OfferPreview preview = this->preview("600001");

    ASSERT_EQ(preview.outcome, OfferOutcome::Harvested) << preview.reason;
    EXPECT_EQ(preview.title, "纯棉圆领卫衣");
    EXPECT_EQ(preview.price, "22");
    EXPECT_EQ(preview.cid, kSweatshirtCategory);
    EXPECT_EQ(preview.sourceCatId, "1031918");
    ASSERT_EQ(preview.variants.size(), 2U);
    EXPECT_EQ(preview.variants[0].firstValue + preview.variants[0].secondValue + ":" +
                  preview.variants[0].price + ":" + preview.variants[0].stock,
              "红色M:19.8:10");
    ASSERT_FALSE(preview.properties.empty());
    EXPECT_EQ(preview.properties[1].name + "=" + preview.properties[1].value, "颜色=红色,天蓝");
    // The main pictures by their place, then the colour picture, each with its bytes.
    ASSERT_EQ(preview.pictures.size(), 3U);
    EXPECT_TRUE(preview.pictures[0].main);
    EXPECT_EQ(preview.pictures[0].bytes, fakeJpeg("/pic/main1.jpg", 64));
    EXPECT_EQ(preview.pictures[1].position, 1);
    EXPECT_FALSE(preview.pictures[2].main);
    EXPECT_EQ(preview.pictures[2].value, "红色");
    EXPECT_EQ(preview.pictures[2].bytes, fakeJpeg("/pic/red.jpg", 64));
    // Nothing of a run: no package, no journal, no list change, no log line.
    EXPECT_FALSE(std::filesystem::exists(m_package));
    EXPECT_FALSE(std::filesystem::exists(m_package.parent_path()));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "desk"));
    EXPECT_TRUE(logMessages(m_log).empty());
}

TEST_F(OfferPreviewRunTest, AnIncompleteItemIsShownWithWhatItsRowLacks) {
    serveOffers({"600004"});  // no price, no picture, no category table
    m_options.setIncompleteToPackage(true);
    EXPECT_EQ(preview("600004").missing, "价格、主图、类目");

    m_options.setIncompleteToPackage(false);
    const OfferPreview keptOut = preview("600004");
    EXPECT_EQ(keptOut.outcome, OfferOutcome::StageFailed);
    EXPECT_EQ(keptOut.reason, "不完整，缺少：价格、主图、类目");
}

// 预览 of offer 710001, whose description holds a link, against the harvest of it with the
// same options: the description it shows is the package row's, for every link handling.
class PreviewFinishingTest : public OfferPreviewRunTest,
                             public ::testing::WithParamInterface<HyperlinkMode> {};

TEST_P(PreviewFinishingTest, ShowsTheDescriptionTheHarvestsRowHas) {
    PicturedOffer offer;
    offer.title = "宝贝710001";
    offer.descriptionAddress = m_market.origin() + "/desc/710001.js";
    offer.mainPictures = {m_market.origin() + "/pic/main.jpg"};
    FakeResponse page;
    page.body = picturedOfferPage(offer);
    m_market.serve("/offer/710001.html", page);
    FakeResponse description;
    description.body = offerDetailsScript(R"(<p>图文</p><a href="http://shop.example/x">店铺</a>)");
    m_market.serve("/desc/710001.js", description);
    servePicture("/pic/main.jpg");
    m_options.setHyperlinkMode(GetParam());
    m_dialogs.wizardPage.hiddenSourceLink = true;
    m_list.append(itemRows({"710001"}));
    runToEnd();  // the wizard's choices it confirms are the preview's too

    const OfferPreview shown = preview("710001");

    ASSERT_EQ(shown.outcome, OfferOutcome::Harvested) << shown.reason;
    const bool keep = GetParam() == HyperlinkMode::Keep;
    EXPECT_EQ(shown.description.find("shop.example") != std::string::npos, keep)
        << shown.description;
    EXPECT_NE(shown.description.find("店铺"), std::string::npos);
    // The hidden source link's marker resolved, as the finishing resolves it.
    EXPECT_NE(shown.description.find("/offer/710001.html\"><span"), std::string::npos)
        << shown.description;
    const std::vector<std::string> rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 1U);
    const std::vector<std::string> fields = csvFields(rows[0]);
    EXPECT_NE(std::find(fields.begin(), fields.end(), shown.description), fields.end())
        << shown.description << "\n"
        << rows[0];
}

INSTANTIATE_TEST_SUITE_P(LinkHandling, PreviewFinishingTest,
                         ::testing::Values(HyperlinkMode::Keep, HyperlinkMode::Remove),
                         [](const ::testing::TestParamInfo<HyperlinkMode>& mode) {
                             return mode.param == HyperlinkMode::Keep ? "Keep" : "Remove";
                         });

TEST_F(OfferPreviewRunTest, AnAbandonedPreviewEndsWithoutItsCallback) {
    const std::shared_ptr<Gate> gate = newGate();
    serveGated("600002", gate, offerPage("宝贝600002"));
    serveOffers({"600003"});
    std::atomic<int> calls{0};
    OfferPreview done;
    {
        OfferPreviewer previewer;
        const std::shared_ptr<PreviewTicket> waiting = previewer.start(
            "600002", session().itemInputs(), {}, [&calls](OfferPreview) { ++calls; });
        waiting->abandon();
        // Ends although the page never comes: the transfer checks the ticket.
        previewer.waitForAll();
        EXPECT_EQ(calls, 0);

        previewer.start("600003", session().itemInputs(), {}, [&](OfferPreview preview) {
            done = std::move(preview);
            ++calls;
        });
        previewer.waitForAll();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(done.outcome, OfferOutcome::Harvested);
    EXPECT_EQ(done.title, "宝贝600003");
}

}  // namespace
}  // namespace quobix::test
