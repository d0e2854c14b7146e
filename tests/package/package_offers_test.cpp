// The offers a package file holds, read back from the bytes the writer makes.

#include "package/package_offers.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "package/package_file.h"

namespace quobix {
namespace {

ItemRecord offer(const std::string& id, const std::string& description) {
    ItemRecord item;
    item.title = "标题, \"引号\"";
    item.num_id = id;
    item.description = description;
    return item;
}

TEST(PackageOffers, EveryRowsOfferComesBackWhateverItsQuotedFieldsHold) {
    // Commas, doubled quotes and line ends inside quoted fields end neither field nor row.
    const std::vector<ItemRecord> items{
        offer("100001", "<p>a,b</p>\r\n<p>\"c\"\r\n</p>"),
        offer("100002", ""),
        offer("100003", "\"\",\r\n,\""),
    };
    const std::string bytes = renderPackage(items, PackageKind::Taobao);
    EXPECT_EQ(packageOfferIds(bytes),
              (std::unordered_set<std::string>{"100001", "100002", "100003"}));
    EXPECT_TRUE(packageOfferIds(renderPackage({}, PackageKind::Taobao)).empty());
}

TEST(PackageOffers, APackageThatNamesNoOfferGivesNone) {
    const std::vector<ItemRecord> items{offer("100001", "")};
    for (const std::string& bytes :
         {renderPackage(items, PackageKind::Alibaba),
          std::string("name||100001||9.5||https://x\r\n"), std::string()}) {
        EXPECT_TRUE(packageOfferIds(bytes).empty());
    }
    // A row cut short before its num_id column.
    const std::string header = renderPackage({}, PackageKind::Taobao);
    EXPECT_TRUE(packageOfferIds(header + "\"标题\",1,2\r\n").empty());
}

}  // namespace
}  // namespace quobix
