// The run journal: its file, and runs that resume from it after the program went away.

#include "session/run_journal.h"
#include "session/package_finishing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "base/path_text.h"
#include "run_fixture.h"
#include "support/temp_folder.h"
#include "text/md5.h"
#include "text/strings.h"
#include "web/web_settings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

// Choices with every kind of value: flags on and off, a price adjustment, texts with the
// bytes the escaping touches.
RunChoices sampleChoices(PackageKind kind) {
    RunChoices choices;
    choices.kind = kind;
    choices.wizard.removeBrandWords = true;
    choices.wizard.hiddenSourceLink = true;
    choices.wizard.priceAdjustment = true;
    choices.wizard.priceRule = PriceRule{PriceOperation::Multiply, 1.2, PriceRounding::Yuan};
    choices.options.makeMobileDescription = true;
    choices.options.hyperlinkMode = HyperlinkMode::Replace;
    choices.options.replacementLink = "https://shop.example/a\tb\\c";
    choices.options.attributeMappings = "货号==款号\r\n材质==面料\r\n";
    return choices;
}

// Null stands for two outcomes: create failed, which is reported here, or create succeeded with an
// empty pointer, its answer for a journal that somebody else holds.
std::unique_ptr<RunJournal> createJournal(const fs::path& file, const RunChoices& choices) {
    auto created = RunJournal::create(file, choices);
    EXPECT_TRUE(created) << created.failure().message;
    return created ? std::move(created).value() : nullptr;
}

TEST(RunJournalFile, ChoicesAndEntriesComeBackByteForByte) {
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
        const std::unique_ptr<RunJournal> journal = createJournal(file, sampleChoices(kind));
        ASSERT_TRUE(journal);
        std::vector<JournalPlace> places;
        for (const JournalEntry& entry : entries) {
            const Result<JournalPlace> place = journal->append(entry.offerId, entry.row);
            ASSERT_TRUE(place);
            places.push_back(*place);
        }
        // The last package writing counts; an entry between two writings is an entry still.
        const PackageWriting first{0, md5Hex(""), 3};
        const PackageWriting second{1234, md5Hex("earlier"), 4};
        ASSERT_TRUE(journal->recordPackageWriting(first));
        ASSERT_TRUE(journal->append("100002", "row\r\n"));
        ASSERT_TRUE(journal->recordPackageWriting(second));
        // Read while still open: every entry has reached the system.
        const auto read = readRunJournal(file);
        ASSERT_TRUE(read) << read.failure().message;
        EXPECT_EQ(read->choices, sampleChoices(kind));
        std::vector<JournalEntry> expected = entries;
        expected.push_back({"100002", "row\r\n"});
        EXPECT_EQ(read->entries, expected);
        EXPECT_EQ(read->packageWriting, second);
        EXPECT_FALSE(read->lastLineCutShort);
        // Each entry read back from where its append put it, whatever came after it.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Result<JournalEntry> back = journal->entryAt(places[i]);
            ASSERT_TRUE(back) << back.failure().message;
            EXPECT_EQ(*back, entries[i]);
        }
        // Past the end of the file: nothing there to read.
        EXPECT_FALSE(journal->entryAt({places.back().offset + 1'000'000, places.back().length}));
        journal->remove();
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(RunJournalFile, CrLfLinesReadAndALineCutShortIsCutOffBeforeTheNextEntry) {
    TempFolder folder;
    const fs::path file = folder / "pkg.csv.journal";
    {
        // The journal is let go at the end of this block, before the file is rewritten from
        // outside.
        const std::unique_ptr<RunJournal> journal =
            createJournal(file, sampleChoices(PackageKind::Taobao));
        ASSERT_TRUE(journal);
        ASSERT_TRUE(journal->append("100001", "row 1\r\n"));
        ASSERT_TRUE(journal->append("100003", "row 3\r\n"));
    }
    // The file went through a tool that turned every line end into CR LF, and the crash cut
    // the last line short.
    writeBytes(file, replaceAll(readBytes(file), "\n", "\r\n") + "100004\trow 4 cut sh");

    const auto read = readRunJournal(file);
    ASSERT_TRUE(read) << read.failure().message;
    EXPECT_EQ(read->choices, sampleChoices(PackageKind::Taobao));
    EXPECT_EQ(read->entries,
              (std::vector<JournalEntry>{{"100001", "row 1\r\n"}, {"100003", "row 3\r\n"}}));
    EXPECT_TRUE(read->lastLineCutShort);

    RunJournalContents reopenedWith;
    // Reopening both hands back the contents and readies the file for appending, so the broken
    // tail has to be gone before the next entry is written.
    auto journal = RunJournal::reopen(file, reopenedWith);
    ASSERT_TRUE(journal) << journal.failure().message;
    ASSERT_TRUE(*journal);
    EXPECT_EQ(reopenedWith.entries, read->entries);
    ASSERT_TRUE((*journal)->append("100004", "row 4\r\n"));
    (*journal)->close();
    const auto again = readRunJournal(file);
    ASSERT_TRUE(again);
    // Had the tail stayed, the new entry would have been glued to "row 4 cut sh". Two old entries
    // and one new one, with the right text last, show that it was cut off.
    EXPECT_EQ(again->entries.size(), 3U);
    EXPECT_EQ(again->entries.back(), (JournalEntry{"100004", "row 4\r\n"}));
    EXPECT_FALSE(again->lastLineCutShort);
}

TEST(RunJournalFile, WhatCannotBeUsedIsRefusedWithWhatIsWrong) {
    TempFolder folder;
    const fs::path good = folder / "good.csv.journal";
    createJournal(good, sampleChoices(PackageKind::Taobao))->close();
    const std::string head = readBytes(good);
    std::string tooMany = head;
    for (std::size_t i = 0; i <= kMaxRunItems; ++i) {
        tooMany += "100001\trow\\r\\n\n";  // one offer over and over
    }
    enum class Make { Bytes, Nothing, Folder, Fifo, Huge };
    const struct {
        const char* name;
        Make make;
        std::string bytes;
        FailureKind kind;
        const char* why;
    } cases[] = {
        {"missing", Make::Nothing, "", FailureKind::Missing, "没有文件"},
        {"empty", Make::Bytes, "", FailureKind::Invalid, "它是空的"},
        {"garbage", Make::Bytes, "name||100001||9.5||https://x\r\n", FailureKind::Invalid,
         "它不是续传记录"},
        {"binary", Make::Bytes, std::string("\x00\xFF\x7F\x1B\x00\n\x89PNG", 11),
         FailureKind::Invalid, "它不是续传记录"},
        {"an earlier version's", Make::Bytes, "quobix run journal 1 kind 5\n100001\trow\\r\\n\n",
         FailureKind::Invalid, "没有记下这次生成的选项"},
        {"choices cut short", Make::Bytes, head.substr(0, head.size() - 1), FailureKind::Invalid,
         "不完整"},
        {"a choice missing", Make::Bytes, replaceAll(head, "wizard.op\t乘\n", ""),
         FailureKind::Invalid, "向导选项“op”"},
        // An older version kept "乘 abc" as 乘 0: the rows it made cannot be made again.
        {"a price rule refused now", Make::Bytes,
         replaceAll(head, "wizard.num\t1.2\n", "wizard.num\t0\n"), FailureKind::Invalid,
         "向导选项的调整价格“乘 0 元以下四舍五入”不能使用：选择调整价格后，乘数不能为0"},
        {"an entry no run wrote", Make::Bytes, head + "100001\tbroken \\q escape\n",
         FailureKind::Invalid, "不是程序写下的已完成宝贝"},
        {"a package writing no run wrote", Make::Bytes, head + "\tpackage\t12\tnot an md5\t3\n",
         FailureKind::Invalid, "不是程序写下的数据包记录"},
        {"more items than a run takes", Make::Bytes, tooMany, FailureKind::OverLimit,
         "超过 1000 个宝贝"},
        {"larger than any run writes", Make::Huge, "", FailureKind::TooLarge, "大于 256 MiB"},
        {"a folder", Make::Folder, "", FailureKind::Unreadable, "它是文件夹"},
        {"a pipe", Make::Fifo, "", FailureKind::Unreadable, "不是普通文件"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / (std::string(c.name) + ".csv.journal");
        switch (c.make) {
            case Make::Bytes:
                writeBytes(file, c.bytes);
                break;
            case Make::Folder:
                fs::create_directory(file);
                break;
            case Make::Fifo:
                // No writer ever comes: a read that waited for one would hang the test.
                ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
                break;
            case Make::Huge:
                // Sparse, so it costs nothing here; it is refused from its size alone.
                writeBytes(file, head);
                fs::resize_file(file, kMaxRunJournalBytes + 1);
                break;
            case Make::Nothing:
                break;
        }
        const auto read = readRunJournal(file);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().kind, c.kind);
        EXPECT_NE(read.failure().message.find(file.string()), std::string::npos)
            << read.failure().message;
        EXPECT_NE(read.failure().message.find(c.why), std::string::npos) << read.failure().message;
        RunJournalContents contents;
        const auto reopened = RunJournal::reopen(file, contents);
        ASSERT_FALSE(reopened);
        EXPECT_EQ(reopened.failure().kind, c.kind);
        EXPECT_NE(reopened.failure().message.find(file.string()), std::string::npos);
        // Nothing is replaced or mended.
        if (c.make == Make::Bytes) {
            EXPECT_EQ(readBytes(file), c.bytes);
            EXPECT_FALSE(discardRunJournal(file));
            EXPECT_TRUE(fs::exists(file));
        }
    }
}

TEST(RunJournalFile, AJournalARunHoldsIsTakenForEveryoneElse) {
    TempFolder folder;
    const fs::path file = folder / "pkg.csv.journal";
    std::unique_ptr<RunJournal> journal = createJournal(file, sampleChoices(PackageKind::Taobao));
    ASSERT_TRUE(journal);
    EXPECT_TRUE(runJournalInUse(file));

    // A second run finds it at once, whether it starts afresh or resumes.
    const auto second = RunJournal::create(file, sampleChoices(PackageKind::Taobao));
    ASSERT_TRUE(second);
    // Taken is not a failure: the call succeeds with a null pointer, which keeps a journal in use
    // apart from one that cannot be used.
    EXPECT_EQ(*second, nullptr);
    RunJournalContents contents;
    const auto resumed = RunJournal::reopen(file, contents);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(*resumed, nullptr);
    // Holding the journal also protects it from being discarded, although its contents are valid.
    EXPECT_FALSE(discardRunJournal(file));
    EXPECT_TRUE(readRunJournal(file));  // reading is for everyone

    // Let go of (as a killed program's is), it is free to be resumed.
    journal->close();
    EXPECT_FALSE(runJournalInUse(file));
    // Closing lets go of the file but keeps it, so a later run can take it over; remove, further
    // down, deletes it as well.
    auto taken = RunJournal::reopen(file, contents);
    ASSERT_TRUE(taken);
    ASSERT_NE(*taken, nullptr);
    EXPECT_EQ(contents.choices, sampleChoices(PackageKind::Taobao));
    EXPECT_TRUE(runJournalInUse(file));
    (*taken)->remove();
    EXPECT_FALSE(fs::exists(file));

    // remove has just deleted pkg.csv.journal, so the parent folder of this path does not exist.
    // That is a failure of kind Unwritable, not the null pointer that stands for a journal in use.
    const auto inAFolderThatIsAFile =
        RunJournal::create(file / "x.journal", sampleChoices(PackageKind::Taobao));
    ASSERT_FALSE(inAFolderThatIsAFile);
    EXPECT_EQ(inAFolderThatIsAFile.failure().kind, FailureKind::Unwritable);
}

TEST(RunJournalFile, NamesAndTheJournalsOfAFolder) {
    // The suffix is added behind .csv and not put in its place, so stripping it gives the
    // package's full name back.
    EXPECT_EQ(runJournalPath("/d/aliT1.csv"), fs::path("/d/aliT1.csv.journal"));
    EXPECT_EQ(packageOfRunJournal("/d/aliT1.csv.journal"), fs::path("/d/aliT1.csv"));
    // With the suffix taken off nothing is left to name a package, so the answer is an empty path,
    // as it is for names that do not end in the suffix.
    EXPECT_EQ(packageOfRunJournal("/d/.journal"), fs::path());
    EXPECT_EQ(packageOfRunJournal("/d/aliT1.csv"), fs::path());
    EXPECT_EQ(packageOfRunJournal("/d/x.journal.bak"), fs::path());

    TempFolder folder;
    writeBytes(folder / "old.csv.journal", "");
    // Journals are listed newest first. Written moments apart, the two files might carry the same
    // time; an hour between them settles the order.
    fs::last_write_time(folder / "old.csv.journal",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    writeBytes(folder / "new.csv.journal", "");
    writeBytes(folder / "new.csv", "");
    fs::create_directory(folder / "folder.journal");
    // The listing goes by name and file type, not by contents: both journals are empty and still
    // listed, while the folder with a journal's name and the package itself are left out.
    EXPECT_EQ(runJournalsIn(folder.path()),
              (std::vector<fs::path>{folder / "new.csv.journal", folder / "old.csv.journal"}));
    EXPECT_TRUE(runJournalsIn(folder / "missing").empty());

    // Only a journal is discarded.
    createJournal(folder / "real.csv.journal", sampleChoices(PackageKind::Alibaba))->close();
    EXPECT_TRUE(discardRunJournal(folder / "real.csv.journal"));
    EXPECT_FALSE(fs::exists(folder / "real.csv.journal"));
    // The same file that was listed above is refused here, because discarding looks at the
    // contents.
    const Status notAJournal = discardRunJournal(folder / "new.csv.journal");
    ASSERT_FALSE(notAJournal);
    EXPECT_EQ(notAJournal.failure().kind, FailureKind::Invalid);
    EXPECT_TRUE(fs::exists(folder / "new.csv.journal"));
}

// A set hides the order of the rows and any duplicates, so a test that cares about those has to
// look at packageRows as well.
std::set<std::string> rowTitles(const std::filesystem::path& package) {
    std::set<std::string> titles;
    for (const std::string& row : packageRows(package)) {
        titles.insert(csvFields(row).at(0));
    }
    return titles;
}

// Ten items: six good ones, one without a title, three that stall until the run ends.
using HarvestRunIntoAPackage = RunTest;

class ResumeTest : public RunTest {
protected:
    void SetUp() override {
        // The base goes first: it sets the package path and the hosts that the next two lines
        // build on.
        RunTest::SetUp();
        m_ids = serveTenWithOneUntitledAndThreeStalled();
        m_journal = runJournalPath(m_package);
    }

    // Gives 0 for a journal that is missing or unreadable as well as for one without entries, so
    // only a positive figure proves that it could be read.
    std::size_t journalled() const {
        const auto read = readRunJournal(m_journal);
        return read ? read->entries.size() : 0;
    }

    // The program goes away in the middle of the run, after seven items.
    void startAndLeaveMidRun() {
        ASSERT_EQ(session().startRun(), StartResult::Started);
        ASSERT_TRUE(eventually([&] { return run().progress().done == 7; }));
        ASSERT_EQ(journalled(), 6U);
        m_session.reset();
        m_market.clearRequests();
    }

    // The stalled items answer from now on.
    void serveTheRest() { serveOffers({m_ids.begin() + 7, m_ids.end()}); }

    std::size_t pageRequests(const std::string& id) const {
        return m_market.requestsTo("/offer/" + id + ".html").size();
    }

    // With 600 seconds of patience a stalled transfer is not given up as too slow during a test,
    // so progress stays at 7 until the run is ended. As a member it is in force before SetUp
    // starts.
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
    // A run that was broken off has its finished rows in the journal only. The list still holds
    // all ten items and is unlocked, which lets the next session start over it.
    EXPECT_FALSE(fs::exists(m_package));
    EXPECT_EQ(m_list.rowCount(), 10U);
    EXPECT_FALSE(m_list.isLocked());
    serveTheRest();

    // A fresh start over the journal changes nothing: the front end asks first.
    EXPECT_EQ(session().unfinishedRunJournal(), m_journal);
    EXPECT_EQ(session().startRun(), StartResult::UnfinishedRun);
    EXPECT_EQ(journalled(), 6U);
    // The refusal comes before any page is asked for.
    EXPECT_TRUE(m_market.requests().empty());

    ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    std::set<std::string> expected;
    for (std::size_t i = 0; i < 10; ++i) {
        // Items 0 to 5 come from the journal and are not fetched again. Item 6 failed and left no
        // entry, so it is tried once more along with the three that had stalled.
        EXPECT_EQ(pageRequests(m_ids[i]), i < 6 ? 0U : 1U) << m_ids[i];
        if (i != 6) {
            expected.insert("宝贝" + m_ids[i]);
        }
    }
    EXPECT_EQ(rowTitles(m_package), expected);
    EXPECT_EQ(packageRows(m_package).size(), 9U);
    // Packaged items leave the list, the journalled ones included; the failed one stays for
    // another try.
    EXPECT_EQ(listIds(m_list), std::set<std::string>{m_ids[6]});
    // The journalled rows were checked in their own run; the three new ones are incomplete.
    EXPECT_EQ(counts(m_events.summaries().back()), (RunCounts{10, 9, 1, 3}));
    EXPECT_TRUE(hasMessage(m_log, std::string(kResumeLogPrefix) + "6"));
    // The journalled items count as done: the bar and the log's done lines both end at 10/10.
    EXPECT_EQ(m_events.lastProgress(), (std::pair<std::size_t, std::size_t>{10, 10}));
    EXPECT_NE(m_log.text().find(" 第：10/10 个宝贝 下载完成！"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_journal));
}

// A resume takes the journal with its lock at its first check; a start refused after that
// lets it go again, untouched, so the next resume in the same program takes it.
TEST_F(ResumeTest, AResumeRefusedAfterTheJournalCheckLetsTheJournalGo) {
    startAndLeaveMidRun();
    serveTheRest();
    const std::vector<ItemRow> rows = m_list.rows();
    ASSERT_TRUE(m_list.clear());

    EXPECT_EQ(session().startRun(RunStart::Resume), StartResult::EmptyList);
    EXPECT_FALSE(runJournalInUse(m_journal));
    EXPECT_EQ(journalled(), 6U);

    ASSERT_TRUE(m_list.append(rows));
    ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
    EXPECT_EQ(packageRows(m_package).size(), 9U);
    EXPECT_FALSE(fs::exists(m_journal));
}

TEST_F(ResumeTest, ARunIntoTheDefaultFolderIsFoundAtTheNextStart) {
    session().state().setSavePath(std::string(kSavePathDefaultText));
    EXPECT_EQ(session().unfinishedDefaultRun(), fs::path());
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return run().progress().done == 7; }));
    const fs::path package = pathOfUtf8(session().state().savePath());
    m_session.reset();

    // A damaged journal beside it, newer, is passed over with a line that names it.
    const fs::path damaged = package.parent_path() / "aliT1.csv.journal";
    writeBytes(damaged, "not a journal\n");
    EXPECT_EQ(session().unfinishedDefaultRun(), runJournalPath(package));
    EXPECT_NE(m_log.text().find(kPassedOverJournalLogPrefix +
                                ("无法使用续传记录 " + damaged.string() + "：")),
              std::string::npos)
        << m_log.text();
    const auto read = readRunJournal(runJournalPath(package));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries.size(), 6U);
    EXPECT_EQ(
        unfinishedRunQuestion(package.filename().string(), 6)
            .text.rfind(
                "上次生成数据包未完成：" + package.filename().string() + "，已完成 6 个宝贝。", 0),
        0U);
}

TEST_F(ResumeTest, AResumeAfterThePackageWasWrittenHoldsEveryItemOnceAndTheEarlierRows) {
    // Where the first run left off: its package written or not yet (a kill between the
    // journal's record and the file), its list written or not (a list folder that refused,
    // a kill before or after the list).
    const struct {
        const char* name;
        bool appendToEarlier;
        bool packageWritten;
        bool listWritten;
    } cases[] = {
        {"replaced, list not written", false, true, false},
        {"appended, list not written", true, true, false},
        {"appended, killed before the package", true, false, false},
        {"appended, killed after the list", true, true, true},
    };
    serveTheRest();
    const std::vector<ItemRow> allRows = m_list.rows();
    bool listWritable = false;
    m_saveList = [&listWritable] { return listWritable; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_package);
        m_list.clear();
        m_list.append(allRows);
        listWritable = false;
        std::vector<std::string> expected;
        if (c.appendToEarlier) {
            ItemRecord early;
            early.title = "早一";
            ItemRecord earlier = early;
            earlier.title = "早二";
            ASSERT_TRUE(
                writeItemPackage(m_package.string(), {early, earlier}, PackageChoices{}, {}));
            expected = packageRows(m_package);
            m_dialogs.existingPackageAnswer = ExistingPackageAnswer::Append;
        }
        const std::string packageBefore = c.appendToEarlier ? readBytes(m_package) : "";
        session().choosePackageFile(m_package.string());
        runToEnd();
        ASSERT_TRUE(hasMessage(m_log, kListNotSavedLog));
        std::vector<std::string> firstRows = packageRows(m_package);
        ASSERT_EQ(firstRows.size(), expected.size() + 9);
        expected = firstRows;
        if (!c.packageWritten) {
            if (c.appendToEarlier) {
                writeBytes(m_package, packageBefore);
            } else {
                fs::remove(m_package);
            }
        }
        if (!c.listWritten) {
            m_list.clear();
            m_list.append(allRows);
        }

        // No question: the package is the run's own. The list is written this time.
        m_dialogs.existingPackageAnswer = ExistingPackageAnswer::Cancel;
        const std::size_t questions = m_dialogs.existingPackageQuestions.size();
        listWritable = true;
        session().choosePackageFile(m_package.string());
        m_market.clearRequests();
        ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
        ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

        EXPECT_EQ(m_dialogs.existingPackageQuestions.size(), questions);
        const std::vector<std::string> rows = packageRows(m_package);
        EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()),
                  std::set<std::string>(expected.begin(), expected.end()));
        EXPECT_EQ(rows.size(), expected.size());
        if (c.appendToEarlier) {
            ASSERT_GE(rows.size(), 2U);
            EXPECT_NE(rows[0].find("早一"), std::string::npos);
            EXPECT_NE(rows[1].find("早二"), std::string::npos);
        }
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(pageRequests(m_ids[i]), i == 6 ? 1U : 0U);  // the failed item, once more
        }
        EXPECT_EQ(listIds(m_list), std::set<std::string>{m_ids[6]});
        EXPECT_EQ(counts(m_events.summaries().back()).successes, 9U);
        EXPECT_FALSE(fs::exists(m_journal));
    }
}

TEST_F(HarvestRunIntoAPackage, AnAppendLeavesOutTheOffersThePackageHolds) {
    const std::vector<std::string> ids = numberedIds(3);
    serveOffers(ids);
    ItemRecord held;
    held.title = "已有的宝贝";
    held.num_id = ids[1];
    ASSERT_TRUE(writeItemPackage(m_package.string(), {held}, PackageChoices{}, {}));
    m_dialogs.existingPackageAnswer = ExistingPackageAnswer::Append;
    m_list.append(itemRows(ids));

    runToEnd();

    EXPECT_TRUE(m_market.requestsTo("/offer/" + ids[1] + ".html").empty());
    const std::vector<std::string> rows = packageRows(m_package);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_NE(rows[0].find("已有的宝贝"), std::string::npos);
    EXPECT_TRUE(hasMessage(m_log, inPackageRowLog(ids[1], 1)));
    const RunSummary summary = m_events.summaries().back();
    EXPECT_EQ(summary.alreadyInPackage, 1U);
    EXPECT_EQ(summary.total, 2U);
    EXPECT_EQ(m_list.rowCount(), 0U);
}

TEST_F(ResumeTest, AResumeRefusesAPackageWhoseEarlierRowsAreGone) {
    ItemRecord early;
    early.title = "早一";
    ASSERT_TRUE(writeItemPackage(m_package.string(), {early}, PackageChoices{}, {}));
    m_dialogs.existingPackageAnswer = ExistingPackageAnswer::Append;
    m_saveList = [] { return false; };
    serveTheRest();
    runToEnd();
    ASSERT_TRUE(fs::exists(m_journal));

    // The seller replaced the package meanwhile: its earlier rows cannot be kept.
    ASSERT_TRUE(writeItemPackage(m_package.string(), {}, PackageChoices{}, {}));
    const std::string replaced = readBytes(m_package);
    session().choosePackageFile(m_package.string());
    m_market.clearRequests();
    EXPECT_EQ(session().startRun(RunStart::Resume), StartResult::UnusableJournal);
    ASSERT_FALSE(m_dialogs.messages.empty());
    EXPECT_NE(m_dialogs.messages.back().text.find("被改动或删除了"), std::string::npos)
        << m_dialogs.messages.back().text;
    EXPECT_EQ(readBytes(m_package), replaced);
    EXPECT_TRUE(fs::exists(m_journal));
    EXPECT_TRUE(m_market.requests().empty());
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
        ASSERT_TRUE(eventually([&] { return run().progress().done == 7; }));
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

TEST_F(ResumeTest, AJournalThatCannotBeUsedStopsTheStartAndStays) {
    serveTheRest();
    // SetUp names the package's folder but does not create it, and no run has done so yet.
    fs::create_directories(m_journal.parent_path());
    const struct {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"the seller's own notes", "the seller's own notes\n", "它不是续传记录"},
        {"an earlier version's journal", "quobix run journal 1 kind 5\n100001\trow\\r\\n\n",
         "没有记下这次生成的选项"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(m_journal, c.bytes);
        // Both ways of starting must refuse: a fresh start would overwrite the file, and a resume
        // could not read the choices from it.
        for (const RunStart how : {RunStart::Fresh, RunStart::Resume}) {
            m_dialogs.messages.clear();
            EXPECT_EQ(session().startRun(how), StartResult::UnusableJournal);
            ASSERT_EQ(m_dialogs.messages.size(), 1U);
            EXPECT_EQ(m_dialogs.messages[0],
                      unusableJournalMessage(readRunJournal(m_journal).failure()));
            EXPECT_NE(m_dialogs.messages[0].text.find(m_journal.string()), std::string::npos);
            EXPECT_NE(m_dialogs.messages[0].text.find(c.why), std::string::npos);
        }
        EXPECT_EQ(readBytes(m_journal), c.bytes);
        // The file is not offered as an unfinished run either, since there is nothing in it that a
        // resume could use.
        EXPECT_EQ(session().unfinishedRunJournal(), fs::path());
        // The start gives up before the wizard opens, before a page is requested and before the
        // list is locked, so nothing has to be undone.
        EXPECT_EQ(m_dialogs.wizardOpenings, 0);
        EXPECT_TRUE(m_market.requests().empty());
        EXPECT_FALSE(m_list.isLocked());
        EXPECT_EQ(m_list.rowCount(), 10U);
    }
}

// The package's rows by their offer ids (num_id), in the file's order.
std::vector<std::string> rowIds(const fs::path& package) {
    std::vector<std::string> ids;
    for (const std::string& row : packageRows(package)) {
        ids.push_back(csvFields(row).at(36));
    }
    return ids;
}

// Priced offers (the SKU fixture) in list order: the first three answer only once the gate
// opens, so the workers finish the last three first.
class SameRunTest : public RunTest {
protected:
    void SetUp() override {
        RunTest::SetUp();
        m_ids = numberedIds(6);
        m_gate = newGate();
        // Until the gate opens progress can reach 3 and no further, and those three are the last
        // in the list.
        for (std::size_t i = 0; i < m_ids.size(); ++i) {
            if (i < 3) {
                serveGated(m_ids[i], m_gate, readFixture("detail/taobao_sku.html"));
            } else {
                serveFixture(m_market, m_ids[i], "taobao_sku.html");
            }
        }
        m_list.append(itemRows(m_ids));
    }

    std::vector<std::string> prices() const {
        std::vector<std::string> found;
        for (const std::string& row : packageRows(m_package)) {
            found.push_back(csvFields(row).at(7));
        }
        return found;
    }

    std::vector<std::string> m_ids;
    std::shared_ptr<Gate> m_gate;
};

TEST_F(SameRunTest, RowsFollowTheListWhateverOrderTheWorkersFinishIn) {
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return run().progress().done == 3; }));
    m_gate->open();
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(rowIds(m_package), m_ids);
}

TEST_F(SameRunTest, AResumeMakesEveryRowWithTheChoicesTheRunStartedWith) {
    // 调整价格 乘 2, links kept: the run's choices.
    m_dialogs.wizardPage.priceAdjustment = true;
    m_dialogs.wizardPage.operation = PriceOperation::Multiply;
    m_dialogs.wizardPage.numberText = "2";
    m_options.setHyperlinkMode(HyperlinkMode::Keep);
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return run().progress().done == 3; }));
    m_session.reset();  // the program goes away

    // By the next start the seller's settings say otherwise, and a wizard would open blank
    // (the new session begins with no choices confirmed).
    m_dialogs.wizardPage = wizardDesignState();
    m_options.setHyperlinkMode(HyperlinkMode::Remove);
    m_gate->open();
    m_market.clearRequests();
    ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(m_dialogs.wizardOpenings, 1);  // the first start's only
    for (std::size_t i = 0; i < m_ids.size(); ++i) {
        EXPECT_EQ(m_market.requestsTo("/offer/" + m_ids[i] + ".html").size(), i < 3 ? 1U : 0U);
    }
    // The page's 12.00 doubled in every row, the journalled and the new alike, and the rows
    // in the list's order although the last three were done first.
    EXPECT_EQ(prices(), std::vector<std::string>(6, "24"));
    EXPECT_EQ(rowIds(m_package), m_ids);
    EXPECT_TRUE(hasMessage(m_log, std::string(kResumeChoicesLogPrefix) +
                                      "生成淘宝助理5.X数据，调整价格 乘 2，不处理描述中的超链接"));
    EXPECT_FALSE(fs::exists(runJournalPath(m_package)));
}

TEST_F(ResumeTest, AResumePackagesWhatTheListStillHoldsOncePerRow) {
    startAndLeaveMidRun();
    // The journal says some offers over and over (as a hand-edited or damaged one might).
    std::string bytes = readBytes(m_journal);
    // The file then has nine entries for six offers. The added lines are escaped and ended like
    // real ones, since a malformed entry would have the whole journal refused.
    for (int i = 0; i < 3; ++i) {
        bytes += m_ids[0] + "\trepeated row\\r\\n\n";
    }
    writeBytes(m_journal, bytes);
    // The seller took two of the finished items out of the list after the kill.
    m_list.removeRows({1, 2});
    serveTheRest();

    ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    // Positions 1 and 2 are gone from the list, so their journalled rows are not packaged; the
    // list decides what goes in. Item 6 failed, which leaves seven ids in list order.
    const std::vector<std::string> expected{m_ids[0], m_ids[3], m_ids[4], m_ids[5],
                                            m_ids[7], m_ids[8], m_ids[9]};
    // The added text has a single field, so had it got into the package, rowIds would throw when
    // it asks for field 36.
    EXPECT_EQ(rowIds(m_package), expected);
    // Eight items were left in the list: seven packaged and one failed. The three incomplete ones
    // are among the seven.
    EXPECT_EQ(counts(m_events.summaries().back()), (RunCounts{8, 7, 1, 3}));
    // Four of the journalled items are still listed, ids 0, 3, 4 and 5; repeats and removed items
    // do not count.
    EXPECT_TRUE(hasMessage(m_log, std::string(kResumeLogPrefix) + "4"));
}

// An entry whose row is no package row (a damaged or hand-edited journal) finishes nothing:
// its item is harvested again rather than its text written into the package.
TEST_F(ResumeTest, AJournalledRowThatReadsAsNoRowIsHarvestedAgain) {
    startAndLeaveMidRun();
    std::vector<std::string> lines = split(readBytes(m_journal), "\n");
    std::size_t damaged = 0;
    for (std::string& line : lines) {
        if (line.starts_with(m_ids[0] + "\t")) {
            line = m_ids[0] + "\t|*|宝贝" + m_ids[0] + "|*|,1\\r\\n";
            ++damaged;
        }
    }
    ASSERT_EQ(damaged, 1U);
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += line + "\n";
    }
    writeBytes(m_journal, bytes);
    serveTheRest();

    ASSERT_EQ(session().startRun(RunStart::Resume), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    EXPECT_EQ(pageRequests(m_ids[0]), 1U);
    EXPECT_EQ(pageRequests(m_ids[1]), 0U);
    EXPECT_TRUE(hasMessage(m_log, std::string(kResumeLogPrefix) + "5"));
    EXPECT_EQ(packageRows(m_package).size(), 9U);
    EXPECT_EQ(csvFields(packageRows(m_package).at(0)).size(), 49U);
    EXPECT_EQ(rowTitles(m_package).count("宝贝" + m_ids[0]), 1U);
}

TEST_F(ResumeTest, ASecondRunIntoTheSamePackageRefusesAtOnce) {
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(eventually([&] { return run().progress().done == 7; }));
    // The first run has asked for each stalled page (a worker may take its next page while it
    // ends an item): every request from here on would be the second run's.
    ASSERT_TRUE(eventually([&] {
        return std::all_of(m_ids.begin() + 7, m_ids.end(),
                           [&](const std::string& id) { return pageRequests(id) == 1; });
    }));

    ItemList otherList;
    otherList.append(itemRows(m_ids));
    MemoryRunLog otherLog;
    RecordingEvents otherEvents;
    ScriptedDialogs otherDialogs;
    HarvestSession other(HarvestSessionSetup{otherList,
                                             m_options,
                                             WizardOptions{},
                                             otherLog,
                                             otherEvents,
                                             otherDialogs,
                                             m_hosts,
                                             m_dir / "desk",
                                             SecurityCheckPolicy::PauseAll,
                                             std::nullopt,
                                             m_dir / "options",
                                             {}});
    other.choosePackageFile(m_package.string());
    m_market.clearRequests();
    for (const RunStart how : {RunStart::Fresh, RunStart::Resume}) {
        EXPECT_EQ(other.startRun(how), StartResult::RunInProgress);
    }
    ASSERT_EQ(otherDialogs.messages.size(), 2U);
    EXPECT_EQ(otherDialogs.messages[0], runInProgressMessage(m_journal));
    EXPECT_EQ(otherDialogs.wizardOpenings, 0);
    EXPECT_EQ(other.unfinishedRunJournal(), fs::path());
    EXPECT_TRUE(m_market.requests().empty());
    EXPECT_FALSE(otherList.isLocked());

    // The first run goes on, untouched, to its package.
    ASSERT_TRUE(session().stop(StopMode::Package));
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
    EXPECT_EQ(packageRows(m_package).size(), 6U);
    EXPECT_FALSE(fs::exists(m_journal));
}

}  // namespace
}  // namespace quobix::test
