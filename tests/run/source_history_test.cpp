// An offer's looks over time as the 货源检查 tab shows them: the price lines of the chart and
// the last change with its mark.

#include "session/source_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalogue/offer_snapshot.h"

namespace quobix::test {
namespace {

// The stock argument reaches the red variant alone; blue keeps "5" in each look. So look(2,
// "20.00", "25.00", "0") sells out one variant while the other can still be bought. An empty price
// string stands for a variant without a price of its own.
OfferSnapshot look(std::int64_t at, std::string red, std::string blue, std::string stock = "5") {
    OfferSnapshot snapshot;
    snapshot.offerId = "9";
    snapshot.takenAt = at;
    snapshot.title = "帆布包";
    snapshot.referencePrice = "30.00";
    snapshot.variants = {{"红色", "", std::move(red), stock}, {"蓝色", "", std::move(blue), "5"}};
    return snapshot;
}

// It has no variants and no reference price, so there is nothing in it to draw a point from. The
// offer id matches look(), because both kinds stand in one history.
OfferSnapshot gone(std::int64_t at) {
    OfferSnapshot snapshot;
    snapshot.offerId = "9";
    snapshot.takenAt = at;
    snapshot.gone = true;
    return snapshot;
}

TEST(SourceHistoryTest, TheChartHasTheLowestPriceAndEveryVariantOverTheLooksThatSawThem) {
    const std::vector<OfferSnapshot> history = {look(100, "20.00", "25.00"), gone(200),
                                                look(300, "", "19.50")};
    // The look at 300 gives red the reference price 30.00 and blue 19.50, so the lowest price
    // there is 19.50, not a blank or 0.
    const std::vector<PriceLine> lines = priceHistory(history);

    ASSERT_EQ(lines.size(), 3U);
    EXPECT_EQ(lines[0].name, "最低价");
    ASSERT_EQ(lines[0].points.size(), 2U) << "no point for the look that found it gone";
    EXPECT_EQ(lines[0].points[0].price, 20.00);
    EXPECT_EQ(lines[0].points[1].price, 19.50);
    EXPECT_EQ(lines[1].name, "红色");
    ASSERT_EQ(lines[1].points.size(), 2U);
    EXPECT_EQ(lines[1].points[1].price, 30.00) << "without its own price: the reference price";
    EXPECT_EQ(lines[2].points.back().at, 300);
}

TEST(SourceHistoryTest, TheLastChangeAndItsMark) {
    struct Case {
        const char* what;
        std::vector<OfferSnapshot> history;
        std::int64_t at;  // 0: no change
        ChangeMark mark;
    };
    const std::vector<Case> cases = {
        {"one look", {look(1, "20.00", "25.00")}, 0, ChangeMark::None},
        {"nothing changed",
         {look(1, "20.00", "25.00"), look(2, "20.00", "25.00")},
         0,
         ChangeMark::None},
        {"a rise, then quiet",
         {look(1, "20.00", "25.00"), look(2, "22.00", "25.00"), look(3, "22.00", "25.00")},
         2,
         ChangeMark::Rise},
        {"a fall", {look(1, "20.00", "25.00"), look(2, "18.00", "25.00")}, 2, ChangeMark::Changed},
        {"sold out",
         {look(1, "20.00", "25.00"), look(2, "20.00", "25.00", "0")},
         2,
         ChangeMark::Lost},
        {"gone", {look(1, "20.00", "25.00"), gone(2), gone(3)}, 2, ChangeMark::Lost},
        // Back after it was gone: compared with the last look that saw it.
        {"back as it was",
         {look(1, "20.00", "25.00"), gone(2), look(3, "20.00", "25.00")},
         2,
         ChangeMark::Lost},
    };
    for (const Case& c : cases) {
        // A later look that differs in nothing does not move the change: after the rise at 2, the
        // equal look at 3 still gives 2. A second look that finds the offer gone is no new change
        // either.
        const std::optional<LastChange> change = lastChange(c.history);
        // Zero can stand for "no change" only because the looks in the table are taken from time 1
        // on.
        EXPECT_EQ(change ? change->at : 0, c.at) << c.what;
        EXPECT_EQ(change ? changeMark(change->changes) : ChangeMark::None, c.mark) << c.what;
    }
}

TEST(SourceHistoryTest, AChangeReadsInAFewWords) {
    SourceChange rise;
    rise.kind = ChangeKind::Price;
    rise.what = "≥10";
    rise.before = "10.40";
    rise.after = "11.70";
    rise.percent = 12.5;
    // The percent is given by hand here and fits the prices: 1.30 over 10.40 is 12.5%. The text
    // adds the plus sign itself.
    EXPECT_EQ(changeText(rise), "价格 ≥10 10.40→11.70 +12.5%");
    SourceChange removed;
    removed.kind = ChangeKind::Gone;
    removed.before = "帆布包";
    EXPECT_EQ(changeText(removed), "下架");
}

}  // namespace
}  // namespace quobix::test
