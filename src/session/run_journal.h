#pragma once
// The run journal: every finished item's package row, appended and handed to the system as
// soon as the item is done, so that a run the program did not live to finish (a crash, a
// kill, a power cut of the program's own making) resumes where it stopped instead of
// harvesting everything again.
//
// The journal lives beside the package file and is named after it ("<package>.journal"). The
// package it belongs to is known from that name alone, never from what the file holds, so a
// journal can only ever lead to a package in its own folder.
//
// Layout (UTF-8, LF line ends): the first line "quobix run journal 1 kind <4|5>", then one
// line per finished item: its offer id, a TAB, its package row (line end included), with
// every "\", LF, CR and TAB inside the two written as "\\", "\n", "\r" and "\t". A last line
// without its LF was cut short by the crash and does not count.

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "package/item_record.h"

namespace quobix {

inline constexpr std::string_view kRunJournalSuffix = ".journal";

// "<package>.journal".
std::filesystem::path runJournalPath(const std::filesystem::path& package);
// The package of a journal: its path less ".journal"; empty for a name without it.
std::filesystem::path packageOfRunJournal(const std::filesystem::path& journal);

struct JournalEntry {
    std::string offerId;
    std::string row;  // the package row as the package body holds it, line end included
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

struct RunJournalContents {
    PackageKind kind = PackageKind::Taobao;
    std::vector<JournalEntry> entries;  // in the order the items finished
    // Lines that do not count: the one a crash cut short, or one that does not read as an
    // entry. Their items are harvested again.
    std::size_t droppedLines = 0;
};

// The journal at `file`. Fails as Missing when there is none, Unreadable when it cannot be
// read, Invalid when its first line is not a journal's.
Result<RunJournalContents> readRunJournal(const std::filesystem::path& file);

// Deletes the journal at `file` ("放弃": its items will be harvested again); a file that is
// not a journal stays, failing as readRunJournal says. Unwritable when it could not be
// deleted.
Status discardRunJournal(const std::filesystem::path& file);

// The journals directly in `folder` (ordinary files named "*.journal"), newest first.
std::vector<std::filesystem::path> runJournalsIn(const std::filesystem::path& folder);

// The writing side of one journal. Safe from any thread.
class RunJournal {
public:
    // A new journal at `file` holding only its first line; one already there is replaced.
    // Fails as Unwritable, the reason in plain words, when it cannot be written.
    static Result<std::unique_ptr<RunJournal>> create(const std::filesystem::path& file,
                                                      PackageKind kind);
    // The journal at `file`, opened to take more entries; a last line cut short is cut off
    // first, so the next entry starts a line of its own. Fails with the kind readRunJournal
    // gives when it is not a journal, as Unwritable when it cannot be mended or opened.
    static Result<std::unique_ptr<RunJournal>> reopen(const std::filesystem::path& file);

    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // One finished item, flushed to the system before it returns. Unwritable when the write
    // failed (the journal then takes nothing more).
    Status append(std::string_view offerId, std::string_view row);

    // Done with: closes the file and deletes it. A journal that could not be deleted is met
    // again at the next start into its package, which offers to go on with it.
    void remove();
    void close();

    const std::filesystem::path& file() const { return m_file; }

private:
    explicit RunJournal(std::filesystem::path file);
    Status open();

    std::filesystem::path m_file;
    std::mutex m_mutex;
    std::ofstream m_out;
    bool m_failed = false;
};

}  // namespace quobix
