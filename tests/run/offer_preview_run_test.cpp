// The preview of one offer: the whole pipeline with the next run's inputs, its result as the
// package would have it, and a preview given up while it waits for the marketplace.

#include <gtest/gtest.h>

#include <atomic>

#include "harvest/run/offer_preview.h"
#include "run_fixture.h"
#include "support/offer_pages.h"
#include "text/encoding.h"

namespace quobix::test {
namespace {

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
        picture.body = fakeJpeg(target, 64);
        m_market.serve(target, picture);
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

    const OfferPreview preview = previewOffer("600001", session().itemInputs());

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
    // Nothing of a run: no package, no list change, no log line.
    EXPECT_FALSE(std::filesystem::exists(m_package));
    EXPECT_TRUE(logMessages(m_log).empty());
}

TEST_F(OfferPreviewRunTest, AnAbandonedPreviewEndsWithoutItsCallback) {
    const std::shared_ptr<Gate> gate = newGate();
    serveGated("600002", gate, offerPage("宝贝600002"));
    serveOffers({"600003"});
    std::atomic<int> calls{0};
    OfferPreview done;
    {
        OfferPreviewer previewer;
        const std::shared_ptr<PreviewTicket> waiting =
            previewer.start("600002", session().itemInputs(), [&calls](OfferPreview) { ++calls; });
        waiting->abandon();
        // Ends although the page never comes: the transfer checks the ticket.
        previewer.waitForAll();
        EXPECT_EQ(calls, 0);

        previewer.start("600003", session().itemInputs(), [&](OfferPreview preview) {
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
