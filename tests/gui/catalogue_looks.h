/*
 * Builds looks from a few values and records them through the catalogue's own interface, oldest
 * first within an offer. Times are counted back from the moment of the call, so tests can rely on
 * the distance in days but not on fixed dates. The later looks reuse the title and differ in
 * price, stock or the gone mark.
 */
#pragma once
// A catalogue in an options folder with a few offers and their looks over some days, as
// harvests and checks leave it: one whose price rose, one sold out, one gone, one unchanged.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "catalogue/catalogue.h"

namespace quobix::test {

inline OfferSnapshot catalogueLook(const std::string& id, const std::string& title,
                                   std::int64_t daysAgo, const std::string& price,
                                   const std::string& stock = "200") {
    const auto now = std::chrono::system_clock::now();
    OfferSnapshot look;
    look.offerId = id;
    look.takenAt = std::chrono::duration_cast<std::chrono::seconds>(
                       (now - std::chrono::hours(24 * daysAgo)).time_since_epoch())
                       .count();
    // Nine days is the border: offer 711's look of 10 days ago is a copy, those of 6, 3 and 1 days
    // ago are checks.
    look.origin = daysAgo >= 9 ? SnapshotOrigin::Copy : SnapshotOrigin::Check;
    look.title = title;
    look.stock = stock;
    look.referencePrice = price;
    char dearer[16];
    // A price of "19.80" gives "22.30" for the dearer variant. std::stod throws on text that is no
    // number, so the price may not be empty.
    std::snprintf(dearer, sizeof dearer, "%.2f", std::stod(price) + 2.5);
    look.variants = {
        {"黑色", "M", "", stock}, {"黑色", "L", dearer, stock}, {"白色", "M", "", "80"}};
    // Only a copy names a package; a check leaves these fields at their defaults.
    if (look.origin == SnapshotOrigin::Copy) {
        look.package = "/home/seller/桌面/Tavrel生成数据包/aliT1718000000.csv";
        look.packageKind = 5;
    }
    return look;
}

// The offers 711 (rose over three checks), 712 (sold out), 713 (gone) and 714 (unchanged).
inline void fillCatalogue(const std::filesystem::path& optionsDir) {
    auto opened = Catalogue::open(catalogueFile(optionsDir));
    // A catalogue that cannot be opened is left unfilled without a message, so the test using it
    // fails later on the missing offers.
    if (!opened) {
        return;
    }
    Catalogue& catalogue = **opened;
    const std::string shirt = "2024夏季新款纯棉短袖T恤男宽松圆领";
    (void)catalogue.record(catalogueLook("711", shirt, 10, "19.80"));
    (void)catalogue.record(catalogueLook("711", shirt, 6, "21.50"));
    (void)catalogue.record(catalogueLook("711", shirt, 3, "21.50"));
    (void)catalogue.record(catalogueLook("711", shirt, 1, "23.90"));
    (void)catalogue.record(catalogueLook("712", "韩版百搭高腰牛仔裤女直筒", 9, "58.50"));
    (void)catalogue.record(catalogueLook("712", "韩版百搭高腰牛仔裤女直筒", 1, "58.50", "0"));
    (void)catalogue.record(catalogueLook("713", "家用不锈钢保温杯大容量", 12, "32.00"));
    OfferSnapshot gone;
    gone.offerId = "713";
    gone.origin = SnapshotOrigin::Check;
    gone.gone = true;
    // Borrows only the time, one day ago; the price "1" is there because an empty one would throw.
    gone.takenAt = catalogueLook("713", "", 1, "1").takenAt;
    (void)catalogue.record(gone);
    (void)catalogue.record(catalogueLook("714", "北欧风陶瓷马克杯带盖勺", 9, "12.00"));
    (void)catalogue.record(catalogueLook("714", "北欧风陶瓷马克杯带盖勺", 2, "12.00"));
}

}  // namespace quobix::test
