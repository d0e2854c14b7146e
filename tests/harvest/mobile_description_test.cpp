/*
 * Checks which stored pictures get an entry in the mobile description. buildMobileDescription
 * takes pictures that already carry their size and running total, and it returns an empty string,
 * without the wapDesc wrapper, when no picture qualifies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/description/mobile_description.h"

namespace quobix {
namespace {

// Both limits are strict. A size of 7169 passes and 7168 does not; a total of 2,621,439 passes and
// 2,621,440, which is 2.5 * 1024 * 1024, does not.
TEST(MobileDescription, EntriesFollowTheOptionTheKindTheSizeAndTheRunningTotal) {
    struct Case {
        std::string name;
        bool option;
        PackageKind kind;
        std::uintmax_t size;
        std::uintmax_t total;
        bool entry;
    };
    const std::vector<Case> cases{
        {"all hold", true, PackageKind::Taobao, 7169, 2621439, true},
        {"option off", false, PackageKind::Taobao, 7169, 7169, false},
        {"商机助理 kind", true, PackageKind::Alibaba, 7169, 7169, false},
        {"size exactly 7168", true, PackageKind::Taobao, 7168, 7168, false},
        {"total reaches 2.5 MiB", true, PackageKind::Taobao, 50000, 2621440, false},
    };
    for (const Case& c : cases) {
        const std::vector<StoredPicture> pictures{{R"(D:\out\aliT1\desc\a.tbi)", c.size, c.total}};
        EXPECT_EQ(buildMobileDescription(pictures, c.option, c.kind),
                  c.entry ? R"(<wapDesc><img>D:\out\aliT1\desc\a.tbi</img></wapDesc>)" : "")
            << c.name;
    }
}

TEST(MobileDescription, AHundredLargePicturesStopAtTheTotalAndSmallOnesNeverCount) {
    std::vector<StoredPicture> pictures;
    std::uintmax_t total = 0;
    for (int i = 0; i < 100; ++i) {
        const std::uintmax_t size = i % 10 == 0 ? 7000 : 100000;  // every tenth is small
        // Small pictures get no entry, but their bytes still use up the total: up to picture 28
        // that is 26 * 100,000 + 3 * 7,000 = 2,621,000.
        total += size;
        pictures.push_back({"/p/" + std::to_string(i) + ".tbi", size, total});
    }
    // Pictures 1 to 28 but 10 and 20 (small) keep the total below 2,621,440; picture 28
    // brings it to 2,621,000 and picture 29 past the limit.
    std::string expected = "<wapDesc>";
    // Starts at 1 because picture 0 is a small one too.
    for (int i = 1; i <= 28; ++i) {
        if (i % 10 != 0) {
            expected += "<img>/p/" + std::to_string(i) + ".tbi</img>";
        }
    }
    expected += "</wapDesc>";
    EXPECT_EQ(buildMobileDescription(pictures, true, PackageKind::Taobao), expected);

    EXPECT_EQ(buildMobileDescription({}, true, PackageKind::Taobao), "");
    // Quotes and spaces in a path are written out as they are, without escaping.
    EXPECT_EQ(buildMobileDescription({{R"(/a "b"/c.tbi)", 9000, 9000}}, true, PackageKind::Taobao),
              R"(<wapDesc><img>/a "b"/c.tbi</img></wapDesc>)");
}

}  // namespace
}  // namespace quobix
