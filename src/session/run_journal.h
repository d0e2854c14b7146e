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
// Layout (UTF-8, LF line ends; a journal whose lines were turned into CR LF reads the same):
// the first line "quobix run journal 2"; then the run's choices (run_choices.h), one per line
// as its name, a TAB and its text; an empty line; then one line per finished item: its offer
// id, a TAB, its stored row (package_row.h: the package row with every field quote written
// "|*|", line end included). Right before the finishing writes the package, a line records
// what it writes: a TAB, "package", then TAB-separated the length and MD5 of the package's
// earlier part (header and rows an appended run's rows follow; 0 and the MD5 of nothing for a
// package of this run's rows alone) and the count of this run's rows. In every name, text, id
// and row, "\", LF, CR and TAB are written as "\\", "\n", "\r" and "\t". A last line
// without its LF was cut short by the crash and does not count.
//
// While a run writes its journal it holds the file's lock: a second run into the same
// package finds it taken at once. The system lets the lock go when the program ends in any
// way, so the journal of a killed run can be resumed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/locked_file.h"
#include "base/result.h"
#include "collect/item_list.h"  // kMaxRunItems: a journal of more is none of ours
#include "session/run_choices.h"

namespace quobix {

inline constexpr std::string_view kRunJournalSuffix = ".journal";

// The largest journal read: a thousand rows of the largest descriptions (Taobao takes 25,000
// characters of one, with as long a mobile one) stay far below it. A larger file is refused
// from its size alone, before a byte of it is read.
inline constexpr std::uintmax_t kMaxRunJournalBytes = 256u << 20;

// "<package>.journal".
std::filesystem::path runJournalPath(const std::filesystem::path& package);
// The package of a journal: its path less ".journal"; empty for a name without it.
std::filesystem::path packageOfRunJournal(const std::filesystem::path& journal);

struct JournalEntry {
    std::string offerId;
    std::string row;  // the item's stored row (package_row.h), line end included
    friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

// Where one entry's line is in the journal file, its line end left out.
struct JournalPlace {
    std::uintmax_t offset = 0;
    std::size_t length = 0;
};

// What a finishing wrote into the package: enough to write it again as the same run, keeping
// the earlier rows of a package the run appended to and none of the run's own rows twice.
struct PackageWriting {
    std::size_t earlierBytes = 0;  // the earlier part's length; 0: none
    std::string earlierMd5;        // md5Hex of the earlier part
    std::size_t rows = 0;          // the run's rows in the package
    friend bool operator==(const PackageWriting&, const PackageWriting&) = default;
};

struct RunJournalContents {
    RunChoices choices;
    // The last package writing recorded; std::nullopt: the run never came to write its
    // package, which is then as the run found it.
    std::optional<PackageWriting> packageWriting;
    std::vector<JournalEntry> entries;  // in the order the items finished
    // The last line was cut short by the crash; its item is harvested again.
    bool lastLineCutShort = false;
};

// The journal at `file`; the file is never opened in a way that could wait (a pipe, a
// device). Fails as Missing when there is none; as Unreadable when it cannot be read (a
// folder, a pipe, no permission); as Invalid when it is empty, is no journal, is a journal
// of an earlier version that did not record the run's choices, or holds a line that no run
// wrote; as OverLimit when it holds more than kMaxRunItems items; as TooLarge when it is
// larger than kMaxRunJournalBytes. The message names the file
// and says what is wrong in plain words.
Result<RunJournalContents> readRunJournal(const std::filesystem::path& file);

// Whether a run (of this program or another) is writing the journal at `file` now.
bool runJournalInUse(const std::filesystem::path& file);

// Deletes the journal at `file` ("放弃": its items will be harvested again); a file that is
// not a journal stays, failing as readRunJournal says, and so does a journal a run is
// writing (Unwritable). Unwritable when it could not be deleted.
Status discardRunJournal(const std::filesystem::path& file);

// The journals directly in `folder` (ordinary files named "*.journal"), newest first.
std::vector<std::filesystem::path> runJournalsIn(const std::filesystem::path& folder);

// The writing side of one journal. Safe from any thread.
class RunJournal {
public:
    // A new journal at `file` holding the run's choices and no entry, locked for this run.
    // nullptr when something is at `file` already (another run may have just made it): it is
    // left alone. Fails as Unwritable, the reason in plain words, when it cannot be written.
    static Result<std::unique_ptr<RunJournal>> create(const std::filesystem::path& file,
                                                      const RunChoices& choices);
    // The journal at `file`, locked and opened to take more entries, with what it holds; a
    // last line cut short is cut off first, so the next entry starts a line of its own.
    // nullptr when another run holds it. Fails as readRunJournal does when it cannot be used,
    // as Unwritable when it cannot be mended or opened for writing.
    static Result<std::unique_ptr<RunJournal>> reopen(const std::filesystem::path& file,
                                                      RunJournalContents& contents);

    ~RunJournal();
    RunJournal(const RunJournal&) = delete;
    RunJournal& operator=(const RunJournal&) = delete;

    // One finished item, flushed to the system before it returns; where it went. Unwritable
    // when the write failed (the journal then takes nothing more).
    Result<JournalPlace> append(std::string_view offerId, std::string_view row);
    // The entry an append put at `place`, read back from the file (the finishing takes the
    // run's rows from here rather than holding them all). Unreadable when the file does not
    // hold it there any more, Invalid when the bytes there are no entry.
    Result<JournalEntry> entryAt(const JournalPlace& place) const;
    // The package about to be written, flushed before it returns; Unwritable as append.
    Status recordPackageWriting(const PackageWriting& writing);

    // Done with: deletes the file, then lets go of it and its lock. A journal that could not
    // be deleted is met again at the next start into its package, which offers to go on with
    // it.
    void remove();
    // Lets go of the file and its lock; it stays for a resume.
    void close();

    const std::filesystem::path& file() const { return m_file; }

private:
    explicit RunJournal(LockedFile file);
    Result<std::uintmax_t> appendLine(const std::string& line);

    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    LockedFile m_out;
    bool m_failed = false;
};

}  // namespace quobix
