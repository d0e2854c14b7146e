// The picture store: what it keeps and hands back, what it refuses, the bound on its size,
// and two programs (two stores over one folder) using it at once.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/atomic_file.h"
#include "store/picture_store.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

constexpr std::uintmax_t kLarge = 1U << 30U;

// The files of one sort in the store's folder: the entries' records (".entry"), or their
// bytes (".pic").
std::vector<fs::path> filesIn(const fs::path& folder, std::string_view extension) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == extension) {
            files.push_back(it->path());
        }
    }
    return files;
}

std::vector<fs::path> entriesIn(const fs::path& folder) {
    return filesIn(folder, ".entry");
}

TEST(PictureStoreTest, KeepsPicturesByAddressWithTheirValidators) {
    const TempFolder dir;
    PictureStore store(dir / "store", kLarge);
    EXPECT_FALSE(store.find("http://img.example/a.jpg"));

    const std::string bytes("\xFF\xD8\0picture a", 12);
    store.keep("http://img.example/a.jpg", bytes, {"\"v1\"", ""});
    store.keep("http://img.example/b.jpg", "picture b", {"", "Tue, 01 Dec 2026 10:00:00 GMT"});
    // Nothing to ask the host with: not kept.
    store.keep("http://img.example/c.jpg", "picture c", {});
    // An address that could not stand on its own line.
    store.keep("http://img.example/d.jpg\nX", "picture d", {"\"v1\"", ""});

    const auto a = store.find("http://img.example/a.jpg");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->bytes, bytes);
    EXPECT_EQ(a->validators.etag, "\"v1\"");
    const auto b = store.find("http://img.example/b.jpg");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->validators.lastModified, "Tue, 01 Dec 2026 10:00:00 GMT");
    EXPECT_FALSE(store.find("http://img.example/c.jpg"));
    EXPECT_EQ(entriesIn(store.folder()).size(), 2U);

    // A later version replaces the kept one; another program's store over the folder sees it.
    store.keep("http://img.example/a.jpg", "picture a, version 2", {"\"v2\"", ""});
    const PictureStore other(dir / "store", kLarge);
    const auto again = other.find("http://img.example/a.jpg");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes, "picture a, version 2");
    EXPECT_EQ(again->validators.etag, "\"v2\"");
}

TEST(PictureStoreTest, AnEntryThatIsNotWholeIsNoEntry) {
    const TempFolder dir;
    PictureStore store(dir / "store", kLarge);
    const std::string address = "http://img.example/a.jpg";
    const std::string bytes(5000, 'p');
    const fs::path kept = store.keep(address, bytes, {"\"v1\"", ""});
    const std::vector<fs::path> entries = filesIn(store.folder(), ".pic");
    ASSERT_EQ(entries, std::vector<fs::path>{kept});
    const std::string whole = test::readBytes(entries[0]);
    EXPECT_EQ(whole, bytes);

    // Cut short (a power cut before the disk had it all), one byte changed, emptied.
    std::string changed = whole;
    changed[changed.size() - 10] = 'q';
    for (const std::string& damaged : {whole.substr(0, whole.size() - 1), changed, std::string()}) {
        test::writeBytes(entries[0], damaged);
        EXPECT_FALSE(store.find(address)) << damaged.size();
    }
    // Kept again, it is whole again: the damaged bytes were not taken for these.
    test::writeBytes(entries[0], changed);
    EXPECT_FALSE(store.find(address));
    store.keep(address, bytes, {"\"v1\"", ""});
    EXPECT_EQ(store.find(address)->bytes, bytes);
}

TEST(PictureStoreTest, ValidatorsOfAnAnswer) {
    const PictureValidators both = keepableValidatorsOf(
        "Content-Type: image/jpeg\r\netag: \"abc\"\r\n"
        "Last-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\n");
    EXPECT_EQ(both.etag, "\"abc\"");
    EXPECT_EQ(both.lastModified, "Tue, 01 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(conditionalHeaderLines(both),
              (std::vector<std::string>{"If-None-Match: \"abc\"",
                                        "If-Modified-Since: Tue, 01 Dec 2026 10:00:00 GMT"}));
    EXPECT_TRUE(keepableValidatorsOf("Content-Type: image/jpeg\r\n").empty());
    // The host forbids keeping it.
    EXPECT_TRUE(
        keepableValidatorsOf("ETag: \"abc\"\r\nCache-Control: private, no-store\r\n").empty());
}

TEST(PictureStoreTest, DropsTheEntriesUsedLongestAgoOnceItHoldsTooMuch) {
    const TempFolder dir;
    // Room for four of the pictures below with their records.
    PictureStore store(dir / "store", 4400);
    const auto address = [](int n) { return "http://img.example/" + std::to_string(n) + ".jpg"; };
    for (int n = 1; n <= 4; ++n) {
        store.keep(address(n), std::string(1000, static_cast<char>('0' + n)), {"\"v\"", ""});
    }
    // Last used 70, 60, 50 and 5 minutes ago; then the first is used again.
    const auto now = fs::file_time_type::clock::now();
    const int minutesAgo[] = {70, 60, 50, 5};
    for (const fs::path& entry : entriesIn(store.folder())) {
        const std::string bytes = test::readBytes(entry);
        for (int n = 1; n <= 4; ++n) {
            if (bytes.find(address(n) + "\n") != std::string::npos) {
                fs::last_write_time(entry, now - std::chrono::minutes(minutesAgo[n - 1]));
            }
        }
    }
    ASSERT_TRUE(store.find(address(1)));

    store.keep(address(5), std::string(1000, '5'), {"\"v\"", ""});

    // Down to nine tenths of its room: 2 and 3 went, 1 stayed for its recent use.
    EXPECT_TRUE(store.find(address(1)));
    EXPECT_FALSE(store.find(address(2)));
    EXPECT_FALSE(store.find(address(3)));
    EXPECT_TRUE(store.find(address(4)));
    EXPECT_TRUE(store.find(address(5)));
    // Larger than the whole store: never kept.
    store.keep(address(6), std::string(5000, '6'), {"\"v\"", ""});
    EXPECT_FALSE(store.find(address(6)));
}

// The bytes of a version replaced since stay for a while (a reader of the old record, a
// package picture that is another name of them), then a sweep takes them first, as it takes
// the bytes of a write killed before its record, and a store of an earlier version's files.
TEST(PictureStoreTest, ASweepTakesTheBytesNoRecordNamesOnceTheyAreOld) {
    const TempFolder dir;
    PictureStore store(dir / "store", 12'000);
    const std::string address = "http://img.example/a.jpg";
    const fs::path first = store.keep(address, std::string(2000, '1'), {"\"v1\"", ""});
    const fs::path second = store.keep(address, std::string(2000, '2'), {"\"v2\"", ""});
    ASSERT_NE(first, second);
    const fs::path killed = dir / "store" / "0123456789abcdef0123456789abcdef-1234abcd.pic";
    const fs::path earlierVersion = dir / "store" / "fedcba9876543210fedcba9876543210.pic";
    const fs::path inProgress = dir / "store" / "00112233445566778899aabbccddeeff-0.pic";
    for (const fs::path& file : {killed, earlierVersion, inProgress}) {
        test::writeBytes(file, std::string(100, 'x'));
    }
    const auto old = fs::file_time_type::clock::now() - 2 * kStaleTemporaryAge;
    for (const fs::path& file : {first, killed, earlierVersion}) {
        fs::last_write_time(file, old);
    }

    // Over the capacity: a sweep.
    store.keep("http://img.example/b.jpg", std::string(8000, 'b'), {"\"v1\"", ""});

    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_FALSE(fs::exists(earlierVersion));
    EXPECT_TRUE(fs::exists(inProgress));
    EXPECT_EQ(store.find(address)->bytes, std::string(2000, '2'));
    EXPECT_TRUE(store.find("http://img.example/b.jpg"));
}

TEST(PictureStoreTest, TwoProgramsKeepingAndFindingTheSameAddressesAtOnce) {
    const TempFolder dir;
    PictureStore first(dir / "store", kLarge);
    PictureStore second(dir / "store", kLarge);
    const std::vector<std::string> versions{std::string(40'000, 'a'), std::string(70'000, 'b')};
    std::atomic<bool> torn{false};
    const auto work = [&](PictureStore& store, const std::string& bytes) {
        for (int round = 0; round < 200; ++round) {
            const std::string address = "http://img.example/" + std::to_string(round % 5) + ".jpg";
            store.keep(address, bytes, {"\"" + bytes.substr(0, 1) + "\"", ""});
            const auto kept = store.find(address);
            // Either program's version, whole, with its own validator.
            if (!kept || (kept->bytes != versions[0] && kept->bytes != versions[1]) ||
                kept->validators.etag != "\"" + kept->bytes.substr(0, 1) + "\"") {
                torn = true;
            }
        }
    };
    std::thread a(work, std::ref(first), std::cref(versions[0]));
    std::thread b(work, std::ref(second), std::cref(versions[1]));
    a.join();
    b.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(entriesIn(dir / "store").size(), 5U);
}

TEST(PictureStoreTest, FetchThroughTheStoreAsksConditionallyAndTakesTheKeptBytesOn304) {
    const TempFolder dir;
    PictureStore store(dir / "store", kLarge);
    const std::string address = "http://img.example/a.jpg";
    std::vector<std::vector<std::string>> sent;
    PictureAnswer next{200, "ETag: \"v1\"\r\n", "picture v1", std::nullopt, false};
    const PictureGet get = [&](const std::vector<std::string>& lines) {
        sent.push_back(lines);
        return next;
    };

    EXPECT_EQ(fetchThroughStore(&store, address, get).body, "picture v1");
    next = {304, "ETag: \"v1\"\r\n", "", std::nullopt, false};
    const PictureAnswer kept = fetchThroughStore(&store, address, get);
    EXPECT_EQ(kept.body, "picture v1");
    EXPECT_EQ(kept.status, 200);
    EXPECT_TRUE(kept.fromStore);
    // A new version replaces the kept one; a failed request is handed back as it came.
    next = {200, "ETag: \"v2\"\r\n", "picture v2", std::nullopt, false};
    EXPECT_EQ(fetchThroughStore(&store, address, get).body, "picture v2");
    next = {0, "", "", Failure{FailureKind::Network, "断开"}, false};
    EXPECT_TRUE(fetchThroughStore(&store, address, get).failure);
    EXPECT_EQ(store.find(address)->bytes, "picture v2");
    // Without a store: no conditional line, nothing kept.
    next = {200, "ETag: \"v3\"\r\n", "picture v3", std::nullopt, false};
    EXPECT_EQ(fetchThroughStore(nullptr, address, get).body, "picture v3");

    EXPECT_EQ(sent, (std::vector<std::vector<std::string>>{{},
                                                           {"If-None-Match: \"v1\""},
                                                           {"If-None-Match: \"v1\""},
                                                           {"If-None-Match: \"v2\""},
                                                           {}}));
}

}  // namespace
}  // namespace quobix
