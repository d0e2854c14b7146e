#pragma once
// The end of a Harvest run: the items finished so far become the package file, the Run log
// says so, the harvested rows leave the Item list and the Summary window opens; and the one
// way from a list of item records to the written package.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "harvest/run/harvest_run.h"
#include "harvest/run/run_events.h"
#include "package/item_record.h"
#include "package/package_file.h"
#include "session/finishing_result.h"
#include "session/journalled_rows.h"
#include "session/link_handling.h"
#include "session/run_choices.h"
#include "session/run_journal.h"
#include "session/session_state.h"

namespace quobix {

class ItemList;
class RunJournal;
class RunLog;

// The run's choices that shape the package file made of its items.
struct PackageChoices {
    PackageKind kind = PackageKind::Taobao;
    LinkSettings links;
    // Append: the rows go after those of the package file already there.
    PackageWrite write = PackageWrite::Replace;
    // Set: the package is written as these bytes (an earlier part, earlierPackagePart) and
    // the rows after them, whatever the file holds now and whatever `write` says.
    std::optional<std::string> earlierPart;
};

// The package choices of a run made with `choices`: its kind, its links and the hidden
// source link.
PackageChoices packageChoicesOf(const RunChoices& choices);

// What the records get before the writer renders them: the link handling of their
// descriptions (its lines go to `log`, when given). The package of a harvest and of a single
// offer, and the one record of 预览, go through it.
void finishRecords(std::span<ItemRecord> items, const PackageChoices& choices,
                   const std::function<void(std::string_view)>& log);

// The package file at `path` made of `items`, in their order: finishRecords, then the
// writer. `writing`, when given, is told what
// is written once the rows are ready, right before the file is written. Whatever reaches the
// package, a harvest's items or a single offer's, is written by it; which items may go in (the row
// check) the run decides as each item finishes. Fails as writePackageFile does.
Status writeItemPackage(const std::string& path, const std::vector<ItemRecord>& items,
                        const PackageChoices& choices,
                        const std::function<void(std::string_view)>& log,
                        const std::function<void(const PackageWriting&)>& writing = {});
// The same for `count` items had one at a time (writePackageRows), none of them kept once its
// row is written; a failure to have one fails the writing.
Status writeItemPackage(const std::string& path, std::size_t count, const PackageItemAt& itemAt,
                        const PackageChoices& choices,
                        const std::function<void(std::string_view)>& log,
                        const std::function<void(const PackageWriting&)>& writing = {});

// The earlier part of the package at `path` that a recorded writing names, whether the file
// holds what that writing wrote or it never came to be written; std::nullopt for a writing
// without one. Fails as Invalid, naming the file, when the file holds no such part (it was
// changed or removed since).
Result<std::optional<std::string>> earlierPackagePart(const std::string& path,
                                                      const PackageWriting& writing,
                                                      PackageKind kind);

struct FinishingContext {
    SessionState& session;
    ItemList& list;
    RunLog& log;
    RunEvents& events;
    PackageChoices package;
    // The run's journal (nullptr: none). It goes once the package is written and `saveList`
    // has written the list; it stays when either failed, so that the run can be resumed.
    RunJournal* journal = nullptr;
    std::function<bool()> saveList;  // empty: the list is kept nowhere else
    // Offers the run left out as copied before, for the summary.
    std::size_t skippedCopied = 0;
    std::size_t duplicateRows = 0;     // for the summary (RunSummary::duplicates)
    std::size_t alreadyInPackage = 0;  // for the summary
};

// A run in which no item succeeded writes no file (an existing one stays as it is): a package
// of the header alone imports nothing. The Run log line that says so, and the result's error
// for it.
inline constexpr const char* kNothingHarvestedLog = " 没有下载成功的宝贝，不写文件。";
inline constexpr const char* kNothingHarvestedError = "没有一个宝贝成功";
// The Run log line when the list could not be written after the package was.
inline constexpr const char* kListNotSavedLog =
    " 宝贝列表没有保存，续传记录保留：下次生成同一个数据包时可以接着生成。";

// Package finishing, once per run: from the fifth worker to leave (normal end) or after a
// stop answered "是". When the file cannot be written the Run log says why and the harvested
// rows stay in the list, so the work is not lost with the file.
// `items` are the package's, in its order (addJournalledRows); those without a record are read
// back from `context.journal`.
FinishingResult finishPackage(FinishRequest& request, const FinishingContext& context,
                              const std::vector<PackageItem>& items);

// The Run log line of a normal end, without time stamp and line end.
std::string writingFileMessage(int worker, std::size_t lastItem, std::size_t total,
                               std::size_t successes, std::size_t failures);

}  // namespace quobix
