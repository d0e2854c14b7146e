// A second harvest of the same offers into another package: the pictures the first run kept
// in the options folder's picture store are asked for conditionally, and the host's 304
// answers give whole pictures without their bytes coming again. With the store turned off,
// every picture comes again.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "shell/settings_file.h"
#include "store/picture_store.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kOffers{"100001", "100002", "100003"};

class PictureStoreRunTest : public RunTest {
protected:
    std::string at(const std::string& path) const { return m_market.origin() + path; }

    void servePicture(const std::string& path, std::string bytes) {
        FakeResponse response;
        response.contentType = "image/jpeg";
        response.body = bytes;
        response.headers.emplace_back("ETag", "\"" + std::to_string(bytes.size()) + path + "\"");
        m_market.serve(path, response);
        m_served.insert(std::move(bytes));
    }

    // Offers with three main pictures, a colour picture and a description with two pictures
    // and a background, shared by all offers as a shop's pictures are.
    void serveOffers() {
        for (std::size_t i = 1; i <= 3; ++i) {
            servePicture("/pic/main" + std::to_string(i) + ".jpg",
                         fakeJpeg("main" + std::to_string(i), 30'000 + i));
        }
        servePicture("/pic/red.jpg", fakeJpeg("red", 9'000));
        servePicture("/pic/d1.jpg", fakeJpeg("d1", 40'000));
        servePicture("/pic/d2.jpg", fakeJpeg("d2", 41'000));
        servePicture("/pic/bg.jpg", fakeJpeg("bg", 12'000));
        FakeResponse description;
        description.body = offerDetailsScript(
            "<p><img src=\"" + at("/pic/d1.jpg") + "\"><img src=\"" + at("/pic/d2.jpg") +
            "\"></p><table background=\"" + at("/pic/bg.jpg") + "\"><tr><td>x</td></tr></table>");
        m_market.serve("/desc/shop.js", description);
        for (const std::string& id : kOffers) {
            PicturedOffer offer;
            offer.title = "宝贝" + id;
            offer.descriptionAddress = at("/desc/shop.js");
            for (int i = 1; i <= 3; ++i) {
                offer.mainPictures.push_back(at("/pic/main" + std::to_string(i) + ".jpg"));
            }
            offer.colourPictures.emplace_back(at("/pic/red.jpg"), "红色");
            FakeResponse page;
            page.body = picturedOfferPage(offer);
            m_market.serve("/offer/" + id + ".html", page);
        }
        m_options.setDownloadDescriptionPictures(true);
    }

    // Harvests the offers into `package`; the bytes of pictures the host sent for it.
    std::uint64_t harvestInto(const fs::path& package) {
        m_market.clearRequests();
        m_list.append(itemRows(kOffers));
        session().choosePackageFile(package.string());
        runToEnd();
        EXPECT_EQ(packageRows(package).size(), kOffers.size());
        EXPECT_TRUE(m_list.rows().empty());
        return m_market.bodyBytesSent("/pic/");
    }

    // Every file in the package's picture folder is one of the served pictures, whole; how
    // many there are. Taken from the store, each is another name of the store's file, its
    // bytes not written twice. (A first run's may not be: workers that fetch one address at
    // once each keep it, and the last one's file stays in the store.)
    enum class Links { ToTheStore, None, Unchecked };
    std::size_t checkPicturesWhole(const fs::path& package, Links links) {
        // (By the file each name leads to: Windows reports one link of every file.)
        std::vector<fs::path> kept;
        const fs::path store = m_dir / "options" / kPictureStoreFolderName;
        for (const auto& entry : fs::directory_iterator(store, m_ignored)) {
            kept.push_back(entry.path());
        }
        const auto linkedToTheStore = [&kept](const fs::path& picture) {
            return std::ranges::any_of(kept, [&picture](const fs::path& file) {
                std::error_code error;
                return fs::equivalent(file, picture, error);
            });
        };
        std::size_t count = 0;
        for (const auto& entry :
             fs::recursive_directory_iterator(package.parent_path() / package.stem())) {
            if (entry.is_regular_file()) {
                ++count;
                EXPECT_EQ(m_served.count(fileBytes(entry.path())), 1U) << entry.path();
                if (links != Links::Unchecked) {
                    EXPECT_EQ(linkedToTheStore(entry.path()), links == Links::ToTheStore)
                        << entry.path();
                }
            }
        }
        return count;
    }

    std::set<std::string> m_served;
    std::error_code m_ignored;  // a store not made (turned off) lists nothing
};

TEST_F(PictureStoreRunTest, ASecondHarvestTakesTheKeptPicturesOnTheHostsWord) {
    serveOffers();
    const std::uint64_t first = harvestInto(m_dir / "first" / "pkg.csv");
    const std::size_t firstFiles =
        checkPicturesWhole(m_dir / "first" / "pkg.csv", Links::Unchecked);
    // Per offer 3 main and 1 colour picture of its own; the description's 3 shared by title.
    EXPECT_EQ(firstFiles, kOffers.size() * 4 + kOffers.size() * 3);

    const std::uint64_t second = harvestInto(m_dir / "second" / "pkg.csv");

    EXPECT_GT(first, 0U);
    EXPECT_LE(second * 10, first) << "first " << first << ", second " << second;
    EXPECT_EQ(checkPicturesWhole(m_dir / "second" / "pkg.csv", Links::ToTheStore), firstFiles);
    // The second run asked for each picture with the validator it kept.
    const auto asked = m_market.requestsTo("/pic/main1.jpg");
    ASSERT_FALSE(asked.empty());
    for (const RecordedRequest& request : asked) {
        EXPECT_EQ(request.header("If-None-Match"), "\"30001/pic/main1.jpg\"");
    }
    EXPECT_TRUE(fs::is_directory(m_dir / "options" / kPictureStoreFolderName));
}

TEST_F(PictureStoreRunTest, TurnedOffInTheSettingsEveryPictureComesAgain) {
    SettingsFile settings(m_dir / "options.ini");
    ASSERT_TRUE(settings.write(kSectionPictures, kKeyPictureStore, "0"));
    m_options.load(settings);
    serveOffers();

    const std::uint64_t first = harvestInto(m_dir / "first" / "pkg.csv");
    const std::uint64_t second = harvestInto(m_dir / "second" / "pkg.csv");

    EXPECT_EQ(second, first);
    EXPECT_EQ(checkPicturesWhole(m_dir / "second" / "pkg.csv", Links::None), kOffers.size() * 7);
    EXPECT_TRUE(m_market.requestsTo("/pic/main1.jpg").front().header("If-None-Match").empty());
    EXPECT_FALSE(fs::exists(m_dir / "options" / kPictureStoreFolderName));
}

}  // namespace
}  // namespace quobix::test
