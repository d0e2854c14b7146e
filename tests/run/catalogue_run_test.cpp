// A harvest records every item it packages in the catalogue of the options folder, and goes
// on without the catalogue when the file there cannot be used.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "run_fixture.h"
#include "session/offer_catalogue.h"
#include "support/temp_folder.h"

namespace quobix::test {
namespace {

using CatalogueRunTest = RunTest;

// Three offers take three paths: a page with variants, a plain offer, and a page without a title,
// which fails and so must leave no history.
TEST_F(CatalogueRunTest, EveryPackagedItemIsRecordedWithItsPackage) {
    const auto ids = numberedIds(3);
    serveFixture(m_market, ids[0], "taobao_sku.html");
    serveOffers({ids[1]});
    FakeResponse untitled;
    untitled.body = "<html>没有标题</html>";
    m_market.serve("/offer/" + ids[2] + ".html", untitled);
    m_list.append(itemRows(ids));

    runToEnd();

    // Opened from its file after the run, so the checks see what was stored on disk and not what
    // the session holds in memory.
    auto catalogue = Catalogue::open(catalogueFile(m_dir / "options"));
    ASSERT_TRUE(catalogue.ok()) << catalogue.failure().message;
    const auto first = (*catalogue)->history(ids[0]);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_FALSE(first[0].title.empty());
    EXPECT_EQ(first[0].origin, SnapshotOrigin::Copy);
    // The catalogue keeps the absolute path, so an entry still names its package when the program
    // runs from another folder.
    EXPECT_EQ(first[0].package, std::filesystem::absolute(m_package).string());
    EXPECT_EQ(first[0].packageKind, 5);
    EXPECT_FALSE(first[0].variants.empty()) << "the page's variants";
    EXPECT_FALSE(variantPrice(first[0].variants.front(), first[0]).empty());
    ASSERT_EQ((*catalogue)->history(ids[1]).size(), 1U);
    EXPECT_EQ((*catalogue)->history(ids[1])[0].title, "宝贝" + ids[1]);
    EXPECT_TRUE((*catalogue)->history(ids[2]).empty()) << "a failed item was not copied";
}

// A copied row leaves the list, so the same id is appended again before the second run. The
// history must grow by one entry and not have its first replaced.
TEST_F(CatalogueRunTest, ACopiedAgainOfferGetsASecondSnapshot) {
    const auto ids = numberedIds(1);
    serveOffers(ids);
    m_list.append(itemRows(ids));
    runToEnd();
    m_list.append(itemRows(ids));
    runToEnd();

    auto catalogue = Catalogue::open(catalogueFile(m_dir / "options"));
    ASSERT_TRUE(catalogue.ok());
    EXPECT_EQ((*catalogue)->history(ids[0]).size(), 2U);
}

TEST_F(CatalogueRunTest, ACopiedOfferAddedAgainIsNotedAndCanBeLeftOut) {
    const auto ids = numberedIds(2);
    serveOffers(ids);
    m_list.append(itemRows({ids[0]}));
    session();  // watching the list from now on
    runToEnd();
    ASSERT_EQ(m_list.rowCount(), 0U);

    // No run follows before the checks below: the note in the log and the Copied state come from
    // adding the row alone.
    m_list.append(itemRows(ids));

    std::size_t noted = 0;
    for (const std::string& message : logMessages(m_log)) {
        // Position 1, not 0: one character stands before the id in the message. The second search
        // ties the note to the package the first run wrote.
        if (message.find(ids[0] + " 已复制过：") == 1 &&
            message.find(" → " + std::filesystem::absolute(m_package).string()) !=
                std::string::npos) {
            ++noted;
        }
    }
    EXPECT_EQ(noted, 1U);
    EXPECT_EQ(m_list.state(0).state, ItemState::Copied);
    EXPECT_EQ(m_list.state(1).state, ItemState::Waiting) << "never copied";

    m_options.setSkipCopied(true);
    runToEnd();
    ASSERT_FALSE(m_events.summaries().empty());
    const RunSummary summary = m_events.summaries().back();  // a copy: summaries() is one too
    // The skipped offer is not part of the total: two rows in the list give a total of 1 and a
    // skippedCopied of 1.
    EXPECT_EQ(summary.total, 1U);
    EXPECT_EQ(summary.successes, 1U);
    EXPECT_EQ(summary.skippedCopied, 1U);
    ASSERT_EQ(m_list.rowCount(), 1U) << "the copied offer stays in the list";
    EXPECT_EQ(m_list.row(0).id, ids[0]);
    EXPECT_EQ(m_list.state(0).state, ItemState::Waiting) << "a run's start clears 已复制";
}

TEST_F(CatalogueRunTest, AnUnusableCatalogueIsNamedAndTheRunGoesOn) {
    std::filesystem::create_directories(m_dir / "options");
    const auto file = catalogueFile(m_dir / "options");
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read into "before".
    std::ofstream(file, std::ios::binary)
        << "这不是数据库，而是卖家的笔记。" << std::string(600, '.');
    const std::string before = readBytes(file);
    const auto ids = numberedIds(2);
    serveOffers(ids);
    m_list.append(itemRows(ids));

    runToEnd();

    EXPECT_EQ(packageRows(m_package).size(), 2U);
    // A file that is not a catalogue belongs to the user: it must be neither overwritten nor
    // replaced by a new catalogue, though both items are still packaged.
    EXPECT_EQ(readBytes(file), before);
    bool named = false;
    for (const std::string& message : logMessages(m_log)) {
        named = named || message.find(file.string()) != std::string::npos;
    }
    EXPECT_TRUE(named) << "the Run log names the file";
}

}  // namespace
}  // namespace quobix::test
