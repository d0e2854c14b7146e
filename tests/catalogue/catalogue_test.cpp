// The catalogue file: snapshots kept whole and never overwritten, files that are not a
// catalogue left alone, values that are only ever values.

#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_folder.h"

namespace quobix::test {
namespace {

OfferSnapshot copiedOffer(std::string id, std::int64_t at, std::string price = "12.50") {
    OfferSnapshot snapshot;
    snapshot.offerId = std::move(id);
    snapshot.takenAt = at;
    snapshot.title = "纯棉短袖T恤";
    snapshot.categoryId = "127380009";
    snapshot.stock = "800";
    snapshot.referencePrice = price;
    snapshot.tiers = {{"1", price}, {"10", "11.00"}};
    snapshot.variants = {{"红色", "S", "", "300"}, {"蓝色", "M", "13.00", "500"}};
    snapshot.pictures = {"https://cbu01.example/a.jpg", "https://cbu01.example/b.jpg"};
    snapshot.package = "/home/seller/shop.csv";
    snapshot.packageKind = 5;
    return snapshot;
}

std::unique_ptr<Catalogue> openAt(const std::filesystem::path& file) {
    auto opened = Catalogue::open(file);
    EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.failure().message);
    return opened.ok() ? std::move(opened).value() : nullptr;
}

TEST(CatalogueTest, KeepsEveryLookWholeAndInOrder) {
    TempFolder folder;
    const auto file = catalogueFile(folder.path());
    {
        auto catalogue = openAt(file);
        ASSERT_TRUE(catalogue->record(copiedOffer("101", 1000)).ok());
        OfferSnapshot check = copiedOffer("101", 2000, "13.90");
        check.origin = SnapshotOrigin::Check;
        check.package.clear();
        check.packageKind = 0;
        ASSERT_TRUE(catalogue->record(check).ok());
    }
    // Read back by a second opening, as the next program run would.
    auto catalogue = openAt(file);
    const std::vector<OfferSnapshot> history = catalogue->history("101");
    ASSERT_EQ(history.size(), 2U);
    EXPECT_EQ(history[0].takenAt, 1000);
    EXPECT_EQ(history[0].tiers, (std::vector<SnapshotTier>{{"1", "12.50"}, {"10", "11.00"}}));
    EXPECT_EQ(history[0].variants, copiedOffer("101", 0).variants);
    EXPECT_EQ(history[0].pictures, copiedOffer("101", 0).pictures);
    EXPECT_EQ(history[0].package, "/home/seller/shop.csv");
    EXPECT_EQ(history[1].origin, SnapshotOrigin::Check);
    EXPECT_EQ(history[1].referencePrice, "13.90");

    const auto copy = catalogue->lastCopy("101");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->copiedAt, 1000) << "a check is no copy";
    EXPECT_FALSE(catalogue->lastCopy("999"));
    const auto entries = catalogue->entries();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].checkedAt, 2000);
    EXPECT_EQ(entries[0].package, "/home/seller/shop.csv");
}

TEST(CatalogueTest, LatestSeenSkipsTheLooksThatFoundTheOfferGone) {
    TempFolder folder;
    auto catalogue = openAt(catalogueFile(folder.path()));
    ASSERT_TRUE(catalogue->record(copiedOffer("7", 1)).ok());
    OfferSnapshot gone;
    gone.offerId = "7";
    gone.origin = SnapshotOrigin::Check;
    gone.takenAt = 2;
    gone.gone = true;
    ASSERT_TRUE(catalogue->record(gone).ok());

    EXPECT_TRUE(catalogue->latest("7")->gone);
    EXPECT_EQ(catalogue->latest("7", true)->takenAt, 1);
}

TEST(CatalogueTest, ValuesThatLookLikeSqlStayValues) {
    TempFolder folder;
    auto catalogue = openAt(catalogueFile(folder.path()));
    OfferSnapshot hostile = copiedOffer("1'); DROP TABLE offers; --", 5);
    hostile.title = "x'||(SELECT 1)||'";
    ASSERT_TRUE(catalogue->record(hostile).ok());
    ASSERT_TRUE(catalogue->record(copiedOffer("2", 6)).ok());

    EXPECT_EQ(catalogue->latest("1'); DROP TABLE offers; --")->title, "x'||(SELECT 1)||'");
    EXPECT_EQ(catalogue->entries().size(), 2U);
}

TEST(CatalogueTest, ForgetRemovesTheOffersAndOnlyThem) {
    TempFolder folder;
    auto catalogue = openAt(catalogueFile(folder.path()));
    for (const char* id : {"1", "2", "3"}) {
        ASSERT_TRUE(catalogue->record(copiedOffer(id, 1)).ok());
    }
    const auto removed = catalogue->forget({"1", "3", "404"});
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(*removed, 2U);
    EXPECT_TRUE(catalogue->history("1").empty());
    EXPECT_EQ(catalogue->history("2").size(), 1U);
    EXPECT_EQ(catalogue->entries().size(), 1U);
}

TEST(CatalogueTest, AFileThatIsNoCatalogueIsNamedAndLeftAlone) {
    TempFolder folder;
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Another program's database: made here by SQLite itself through a catalogue's own
    // wrapper, so the case is a real database file with a table of its own.
    const auto foreign = folder / "foreign.sqlite";
    {
        auto db = SqliteDatabase::open(foreign, 100);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db->execute("CREATE TABLE notes (text TEXT)"));
    }
    const std::vector<Case> cases = {
        {"damaged", std::string("SQLite format 3") + std::string(4080, 'x')},
        {"text", "名称||价格||宝贝地址||ID\r\n"},
        {"foreign", readBytes(foreign)},
    };
    for (const Case& c : cases) {
        const auto file = folder / (std::string(c.what) + ".sqlite");
        if (std::string(c.what) != "foreign") {
            std::ofstream(file, std::ios::binary) << c.bytes;
        }
        const std::string before = readBytes(file);

        const auto opened = Catalogue::open(file);

        ASSERT_FALSE(opened.ok()) << c.what;
        EXPECT_NE(opened.failure().message.find(file.string()), std::string::npos)
            << opened.failure().message;
        EXPECT_EQ(readBytes(file), before) << c.what;
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal")) << c.what;
    }
}

TEST(CatalogueTest, WritersOnManyThreadsAndTwoConnectionsLoseNothing) {
    TempFolder folder;
    const auto file = catalogueFile(folder.path());
    auto first = openAt(file);
    auto second = openAt(file);
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w) {
        Catalogue& catalogue = w % 2 == 0 ? *first : *second;
        writers.emplace_back([&catalogue, w] {
            for (int i = 0; i < 25; ++i) {
                EXPECT_TRUE(catalogue.record(copiedOffer(std::to_string(w * 100 + i), i)).ok());
            }
        });
    }
    for (std::thread& writer : writers) {
        writer.join();
    }
    EXPECT_EQ(first->entries().size(), 100U);
    EXPECT_EQ(second->history("301").size(), 1U);
}

}  // namespace
}  // namespace quobix::test
