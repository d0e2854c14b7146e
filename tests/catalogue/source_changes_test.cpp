// What the source check reports between two looks at one offer.

#include "catalogue/source_changes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace quobix::test {
namespace {

// The baseline both looks start from. Black has a price of its own, 21.00, while white leaves its
// price blank, so a change of the reference price touches white alone. The variants' stocks, 60
// and 60, add up to the offer's 120. Each call builds a new snapshot, so a case can edit its copy
// while the comparison still gets an untouched one.
OfferSnapshot look() {
    OfferSnapshot snapshot;
    snapshot.offerId = "55";
    snapshot.title = "棉麻衬衫";
    snapshot.stock = "120";
    snapshot.referencePrice = "20.00";
    snapshot.tiers = {{"1", "20.00"}, {"10", "18.00"}};
    snapshot.variants = {{"白色", "M", "", "60"}, {"黑色", "M", "21.00", "60"}};
    return snapshot;
}

// Builds an expected change. The defaults let a case state just the parts it cares about; a change
// that is no price change leaves the percentage unset.
SourceChange change(std::string id, ChangeKind kind, std::string what = {}, std::string before = {},
                    std::string after = {}, std::optional<double> percent = std::nullopt) {
    SourceChange made;
    made.offerId = std::move(id);
    made.kind = kind;
    made.what = std::move(what);
    made.before = std::move(before);
    made.after = std::move(after);
    made.percent = percent;
    return made;
}

// The look at an offer that has disappeared carries its id and the flag, nothing else. The title
// in the expected Gone change can therefore come only from the earlier look.
OfferSnapshot goneLook() {
    OfferSnapshot snapshot;
    snapshot.offerId = "55";
    snapshot.gone = true;
    return snapshot;
}

TEST(SourceChangesTest, NamesEachChangeWithBeforeAndAfter) {
    struct Case {
        const char* what;
        void (*change)(OfferSnapshot&);
        std::vector<SourceChange> expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](OfferSnapshot&) {}, {}},
        {"tier price",
         [](OfferSnapshot& s) { s.tiers[1].price = "19.80"; },
         {change("55", ChangeKind::Price, "≥10", "18.00", "19.80", 10.0)}},
        // A variant without a price of its own follows the reference price.
        {"reference price",
         [](OfferSnapshot& s) { s.referencePrice = "15.00"; },
         {change("55", ChangeKind::Price, "白色 / M", "20.00", "15.00", -25.0)}},
        {"variant sold out",
         [](OfferSnapshot& s) { s.variants[1].stock = "0"; },
         {change("55", ChangeKind::SoldOut, "黑色 / M", "60", "0")}},
        {"offer sold out",
         [](OfferSnapshot& s) { s.stock = "0"; },
         {change("55", ChangeKind::SoldOut, "", "120", "0")}},
        {"variants",
         [](OfferSnapshot& s) { s.variants[0].firstValue = "灰色"; },
         {change("55", ChangeKind::Variants, "", "白色 / M", "灰色 / M")}},
        {"title",
         [](OfferSnapshot& s) { s.title = "棉麻衬衫 新款"; },
         {change("55", ChangeKind::Title, "", "棉麻衬衫", "棉麻衬衫 新款")}},
        {"gone",
         [](OfferSnapshot& s) { s = goneLook(); },
         {change("55", ChangeKind::Gone, "", "棉麻衬衫", "")}},
    };
    for (const Case& c : cases) {
        OfferSnapshot after = look();
        c.change(after);
        std::vector<SourceChange> changes = compareSnapshots(look(), after);
        for (SourceChange& found : changes) {
            // The percentage is computed in floating point: from 18.00 to 19.80 is 1.80 / 18.00,
            // which may come out a hair off 10. Rounding to one decimal makes it equal to the
            // literal in the table.
            if (found.percent) {
                found.percent = std::round(*found.percent * 10) / 10;
            }
        }
        // Whole lists are compared, so an extra change fails a case too: a gone offer must not
        // also report its missing variants or prices.
        EXPECT_EQ(changes, c.expected) << c.what;
    }
}

TEST(SourceChangesTest, GoneTwiceIsNoNewChange) {
    const OfferSnapshot gone = goneLook();
    EXPECT_TRUE(compareSnapshots(gone, gone).empty());
}

TEST(SourceChangesTest, TheReportPutsTheBiggestRisesFirst) {
    std::vector<SourceChange> changes = {
        change("1", ChangeKind::Gone),
        change("2", ChangeKind::Price, "", "10", "9", -10.0),
        change("3", ChangeKind::Price, "", "10", "15", 50.0),
        change("4", ChangeKind::Title),
        change("5", ChangeKind::Price, "", "10", "11", 10.0),
    };
    sortForReport(changes);
    std::vector<std::string> order;
    for (const SourceChange& found : changes) {
        order.push_back(found.offerId);
    }
    // Price changes come first by falling percentage, 50, 10, -10, then the title, then the gone
    // offer. Offer 1 stands before offer 4 in the input, so keeping the input order among the rest
    // would fail.
    EXPECT_EQ(order, (std::vector<std::string>{"3", "5", "2", "4", "1"}));
}

}  // namespace
}  // namespace quobix::test
