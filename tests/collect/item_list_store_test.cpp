/*
 * Checks how an item list is kept on disk between runs, using real files in a temporary folder. A
 * store ties one in-memory list to one path: load fills the list from the file and save writes it
 * back. Load comes first in each test, because its outcome decides whether a later save may write.
 * A failed load blocks saving, while a file lock held elsewhere only delays it.
 */
#include "collect/item_list_store.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "base/file_lock.h"
#include "collect/item_list.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

TEST(ItemListStore, TheListComesBackAfterARestartAndClearingEmptiesIt) {
    TempFolder dir;
    const fs::path file = keptItemListPath(dir.path());
    // Rows with awkward contents: leading spaces, a character that GBK lacks, and empty prices,
    // addresses and IDs.
    const std::vector<ItemRow> rows{
        {"  连衣裙 2024", "35.00", "https://detail.1688.com/offer/1.html", "1"},
        {"𠀀 four-byte name", "", "", "2"},  // neither price nor address
        {"no id yet", "1", "https://shop.1688.com/", ""},
    };
    {
        ItemList list;
        ItemListStore store(list, file);
        // A missing file counts as an empty list and not as a failure, and loading does not create
        // it.
        EXPECT_TRUE(store.load());
        EXPECT_FALSE(fs::exists(file)) << "nothing to keep yet";
        list.append(rows);
        ASSERT_TRUE(store.save());
    }
    // A fresh list and store share nothing with the first pair but the path, so the rows can only
    // have come from the file.
    ItemList restarted;
    ItemListStore store(restarted, file);
    EXPECT_TRUE(store.load());
    EXPECT_EQ(restarted.rows(), rows);

    // Clearing has to be saved as well; without a save that records the empty list, the old rows
    // would return at the next load.
    ASSERT_TRUE(restarted.clear());
    ASSERT_TRUE(store.save());
    ItemList again;
    ASSERT_TRUE(ItemListStore(again, file).load());
    EXPECT_TRUE(again.empty());
}

TEST(ItemListStore, AKeptListThatCannotBeReadIsNeverWrittenOver) {
    TempFolder dir;
    const fs::path elsewhere = dir / "elsewhere.txt";
    test::writeBytes(elsewhere, "someone else's file\r\n");
    struct Case {
        const char* name;
        // The lambdas below capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*make)(const fs::path& file, const fs::path& elsewhere);
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& file, const fs::path&) { fs::create_directory(file); }},
        {"a link to another file",
         [](const fs::path& file, const fs::path& target) { fs::create_symlink(target, file); }},
        // Opening a pipe for reading would wait for a writer: the program would never start.
        {"a pipe", [](const fs::path& file, const fs::path&) { ::mkfifo(file.c_str(), 0600); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "options" / kKeptItemListName;
        // Clears away the previous case's object. remove_all deletes a link itself and not its
        // target, so `elsewhere` survives for the later checks.
        fs::remove_all(file.parent_path());
        fs::create_directories(file.parent_path());
        c.make(file, elsewhere);
        const auto before = fs::symlink_status(file).type();

        ItemList list;
        // A row is already in memory before the load, to show that a failed load leaves the list
        // as it was.
        list.append(ItemRow{"kept in memory", "", "", "9"});
        ItemListStore store(list, file);
        const Status loaded = store.load();

        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.failure().message, kMessageKeptListUnreadable + file.string());
        EXPECT_EQ(list.rowCount(), 1U);
        // The list has a row worth saving, yet save refuses with the load's own message. The path
        // keeps its type, and the link's target keeps its bytes.
        const Status saved = store.save();
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.failure().message, loaded.failure().message);
        EXPECT_EQ(fs::symlink_status(file).type(), before);
        EXPECT_EQ(test::readBytes(elsewhere), "someone else's file\r\n");
    }
}

TEST(ItemListStore, AListAnotherCommandHoldsIsWrittenOnceItIsThrough) {
    TempFolder dir;
    const fs::path file = keptItemListPath(dir.path());
    ItemList list;
    ItemListStore store(list, file);
    ASSERT_TRUE(store.load());
    list.append(ItemRow{"row", "1", "", "1"});
    {
        // Takes the lock for the same path without waiting. It is released at the closing brace,
        // after which the same store saves without another load.
        const Result<FileLock> harvest = FileLock::acquire(file, std::chrono::milliseconds(0));
        ASSERT_TRUE(harvest);
        const Status saved = store.save();
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.failure().message, kMessageKeptListBusy + file.string());
        EXPECT_FALSE(fs::exists(file));
    }
    ASSERT_TRUE(store.save());
    // Fields are written as name, ID, price, address, so the line ends with a separator because
    // the address is empty.
    EXPECT_EQ(test::readBytes(file), "row||1||1||\r\n");
}

}  // namespace
}  // namespace quobix
