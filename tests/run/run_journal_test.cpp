// The run journal: its file, and runs that resume from it after the program went away.

#include "session/run_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "run_fixture.h"
#include "support/temp_folder.h"
#include "web/web_settings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

TEST(RunJournalFile, EntriesComeBackByteForByteWithTheKind) {
    TempFolder folder;
    const fs::path file = folder / "pkg.csv.journal";
    // Every byte the escaping touches, next to its own escape written out, and bytes that are
    // not UTF-8.
    const std::vector<JournalEntry> entries{
        {"100001", "|*|标题|*|,1,|*|a\tb\\n\\\\c\r\nd|*|\r\n"},
        {"id\twith\\tab", "\xB0\xA1\xFF\x80\n\r\\"},
        {"", ""},
    };
    for (const PackageKind kind : {PackageKind::Taobao, PackageKind::Alibaba}) {
        auto created = RunJournal::create(file, kind);
        ASSERT_TRUE(created) << created.failure().message;
        const std::unique_ptr<RunJournal> journal = std::move(created).value();
        for (const JournalEntry& entry : entries) {
            ASSERT_TRUE(journal->append(entry.offerId, entry.row));
        }
        // Read while still open: every entry has reached the system.
        const auto read = readRunJournal(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kind, kind);
        EXPECT_EQ(read->entries, entries);
        EXPECT_EQ(read->droppedLines, 0U);
        journal->remove();
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(RunJournalFile, ALineCutShortIsDroppedAndCutOffBeforeTheNextEntry) {
    TempFolder folder;
    const fs::path file = folder / "pkg.csv.journal";
    writeBytes(file,
               "quobix run journal 1 kind 5\n"
               "100001\trow 1\\r\\n\n"
               "100002\tbroken \\q escape\n"  // no escaping writes this
               "100003\trow 3\\r\\n\n"
               "100004\trow 4 cut sh");

    const auto read = readRunJournal(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries,
              (std::vector<JournalEntry>{{"100001", "row 1\r\n"}, {"100003", "row 3\r\n"}}));
    EXPECT_EQ(read->droppedLines, 2U);

    auto journal = RunJournal::reopen(file);
    ASSERT_TRUE(journal) << journal.failure().message;
    ASSERT_TRUE((*journal)->append("100004", "row 4\r\n"));
    (*journal)->close();
    const auto again = readRunJournal(file);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->entries.size(), 3U);
    EXPECT_EQ(again->entries.back(), (JournalEntry{"100004", "row 4\r\n"}));
    EXPECT_EQ(again->droppedLines, 1U);  // only the bad escape is left
}

TEST(RunJournalFile, WhatIsNotAJournalIsNeitherReadNorReopened) {
    TempFolder folder;
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file
        FailureKind kind;
    } cases[] = {
        {"missing", nullptr, FailureKind::Missing},
        {"empty", "", FailureKind::Invalid},
        {"first line cut short", "quobix run journal 1 ki", FailureKind::Invalid},
        {"another kind", "quobix run journal 1 kind 3\n", FailureKind::Invalid},
        {"another file", "name||100001||9.5||https://x\r\n", FailureKind::Invalid},
    };
    for (const auto& c : cases) {
        const fs::path file = folder / (std::string(c.name) + ".csv.journal");
        if (c.bytes != nullptr) {
            writeBytes(file, c.bytes);
        }
        const auto read = readRunJournal(file);
        ASSERT_FALSE(read) << c.name;
        EXPECT_EQ(read.failure().kind, c.kind) << c.name;
        const auto reopened = RunJournal::reopen(file);
        ASSERT_FALSE(reopened) << c.name;
        EXPECT_EQ(reopened.failure().kind, c.kind) << c.name;
        EXPECT_NE(reopened.failure().message.find(file.string()), std::string::npos) << c.name;
    }
    const auto folderRead = readRunJournal(folder.path());
    ASSERT_FALSE(folderRead);
    EXPECT_EQ(folderRead.failure().kind, FailureKind::Unreadable);
    const auto created = RunJournal::create(folder.path(), PackageKind::Taobao);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.failure().kind, FailureKind::Unwritable);
}

TEST(RunJournalFile, NamesAndTheJournalsOfAFolder) {
    EXPECT_EQ(runJournalPath("/d/aliT1.csv"), fs::path("/d/aliT1.csv.journal"));
    EXPECT_EQ(packageOfRunJournal("/d/aliT1.csv.journal"), fs::path("/d/aliT1.csv"));
    EXPECT_EQ(packageOfRunJournal("/d/.journal"), fs::path());
    EXPECT_EQ(packageOfRunJournal("/d/aliT1.csv"), fs::path());
    EXPECT_EQ(packageOfRunJournal("/d/x.journal.bak"), fs::path());

    TempFolder folder;
    writeBytes(folder / "old.csv.journal", "");
    fs::last_write_time(folder / "old.csv.journal",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    writeBytes(folder / "new.csv.journal", "");
    writeBytes(folder / "new.csv", "");
    fs::create_directory(folder / "folder.journal");
    EXPECT_EQ(runJournalsIn(folder.path()),
              (std::vector<fs::path>{folder / "new.csv.journal", folder / "old.csv.journal"}));
    EXPECT_TRUE(runJournalsIn(folder / "missing").empty());

    // Only a journal is discarded.
    writeBytes(folder / "real.csv.journal", "quobix run journal 1 kind 4\n");
    EXPECT_TRUE(discardRunJournal(folder / "real.csv.journal"));
    EXPECT_FALSE(fs::exists(folder / "real.csv.journal"));
    const Status notAJournal = discardRunJournal(folder / "new.csv.journal");
    ASSERT_FALSE(notAJournal);
    EXPECT_EQ(notAJournal.failure().kind, FailureKind::Invalid);
    EXPECT_TRUE(fs::exists(folder / "new.csv.journal"));
}

std::set<std::string> rowTitles(const std::filesystem::path& package) {
    std::set<std::string> titles;
    for (const std::string& row : packageRows(package)) {
        titles.insert(csvFields(row).at(0));
    }
    return titles;
}

// Ten items: six good ones, one without a title, three that stall until the run ends.
class ResumeTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        m_ids = serveTenWithOneUntitledAndThreeStalled();
        m_journal = runJournalPath(m_package);
    }

    std::size_t journalled() const {
        const auto read = readRunJournal(m_journal);
        return read ? read->entries.size() : 0;
    }

    // The program goes away in the middle of the run, after seven items.
    void startAndLeaveMidRun() {
        ASSERT_EQ(session().startRun(), StartResult::Started);
        ASSERT_TRUE(eventually([&] { return session().run().progress().done == 7; }));
        ASSERT_EQ(journalled(), 6U);
        m_session.reset();
        m_market.clearRequests();
    }

    // The stalled items answer from now on.
    void serveTheRest() { serveOffers({m_ids.begin() + 7, m_ids.end()}); }

    std::size_t pageRequests(const std::string& id) const {
        return m_market.requestsTo("/offer/" + id + ".html").size();
    }

    web::ScopedWebSettings m_patientTransfers{[] {
        web::WebSettings settings;
        settings.lowSpeedTime = std::chrono::seconds(600);
        return settings;
    }()};
    std::vector<std::string> m_ids;
    fs::path m_journal;
};

TEST_F(ResumeTest, AResumedRunSkipsTheJournalledItemsAndPackagesThemWithTheRest) {
    startAndLeaveMidRun();
    EXPECT_FALSE(fs::exists(m_package));
    EXPECT_EQ(m_list.rowCount(), 10U);
    EXPECT_FALSE(m_list.isLocked());
    serveTheRest();

    // A fresh start over the journal changes nothing: the front end asks first.
    EXPECT_EQ(session().unfinishedRunJournal(), m_journal);
    EXPECT_EQ(session().startRun(), StartResult::UnfinishedRun);
    EXPECT_EQ(journalled(), 6U);
    EXPECT_TRUE(m_market.requests().empty());

    ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    std::set<std::string> expected;
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(pageRequests(m_ids[i]), i < 6 ? 0U : 1U) << m_ids[i];
        if (i != 6) {
            expected.insert("宝贝" + m_ids[i]);
        }
    }
    EXPECT_EQ(rowTitles(m_package), expected);
    EXPECT_EQ(packageRows(m_package).size(), 9U);
    EXPECT_EQ(listIds(m_list), std::set<std::string>{m_ids[6]});
    EXPECT_EQ(counts(m_events.summaries().back()), (RunCounts{10, 9, 1}));
    EXPECT_TRUE(hasMessage(m_log, std::string(kResumeLogPrefix) + "6"));
    EXPECT_FALSE(fs::exists(m_journal));
}

TEST_F(ResumeTest, ARunIntoTheDefaultFolderIsFoundAtTheNextStart) {
    session().state().setSavePath(std::string(kSavePathDefaultText));
    EXPECT_EQ(session().unfinishedDefaultRun(), fs::path());
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return session().run().progress().done == 7; }));
    const fs::path package = packageFile(session().state().savePath());
    m_session.reset();

    EXPECT_EQ(session().unfinishedDefaultRun(), runJournalPath(package));
    const auto read = readRunJournal(runJournalPath(package));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries.size(), 6U);
    EXPECT_EQ(
        unfinishedRunQuestion(package.filename().string(), 6)
            .text.rfind(
                "上次生成数据包未完成：" + package.filename().string() + "，已完成 6 个宝贝。", 0),
        0U);
}

TEST_F(ResumeTest, TheJournalStaysUntilTheListIsWrittenToo) {
    bool listWritable = false;
    m_saveList = [&listWritable] { return listWritable; };
    serveTheRest();

    runToEnd();

    EXPECT_EQ(packageRows(m_package).size(), 9U);
    EXPECT_TRUE(hasMessage(m_log, kListNotSavedLog));
    EXPECT_EQ(journalled(), 9U);

    // The list in memory lost its harvested rows; the journal alone makes the package again.
    ASSERT_EQ(m_list.rowCount(), 1U);
    m_list.clear();
    listWritable = true;
    session().choosePackageFile(m_package.string());
    fs::remove(m_package);
    m_market.clearRequests();
    ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(packageRows(m_package).size(), 9U);
    EXPECT_TRUE(m_market.requests().empty());
    EXPECT_FALSE(fs::exists(m_journal));
}

TEST_F(ResumeTest, StoppingKeepsTheJournalOnlyWhereWorkWouldBeLost) {
    struct Case {
        const char* name;
        StopAnswer answer;
        bool packageWritable;
        bool journalStays;
    };
    const Case cases[] = {
        {"是: the package is written", StopAnswer::Yes, true, false},
        {"是, but the package cannot be written", StopAnswer::Yes, false, true},
        {"否: the user drops what is done", StopAnswer::No, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_package.parent_path());
        if (!c.packageWritable) {
            fs::create_directories(m_package);  // a folder where the file should go
        }
        m_list.clear();
        m_list.append(itemRows(m_ids));
        session().choosePackageFile(m_package.string());
        ASSERT_EQ(session().startRun(), StartResult::Started);
        ASSERT_TRUE(eventually([&] { return session().run().progress().done == 7; }));
        m_dialogs.stopAnswer = [&c] { return c.answer; };
        session().stopClicked();
        ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

        EXPECT_EQ(fs::exists(m_journal), c.journalStays);
        if (c.journalStays) {
            EXPECT_EQ(journalled(), 6U);
        }
        fs::remove(m_journal);
    }
}

TEST_F(ResumeTest, AFileOfTheJournalsNameThatIsNoJournalIsLeftAlone) {
    serveTheRest();
    fs::create_directories(m_journal.parent_path());
    writeBytes(m_journal, "the seller's own notes\n");

    runToEnd();

    EXPECT_EQ(packageRows(m_package).size(), 9U);
    EXPECT_EQ(readBytes(m_journal), "the seller's own notes\n");
    bool reported = false;
    for (const std::string& message : logMessages(m_log)) {
        reported = reported || message.starts_with(" 无法写续传记录");
    }
    EXPECT_TRUE(reported);
}

}  // namespace
}  // namespace quobix::test
