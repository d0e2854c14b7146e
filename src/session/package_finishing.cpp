#include "session/package_finishing.h"

#include <algorithm>
#include <utility>

#include "base/path_text.h"
#include "collect/item_list.h"
#include "package/package_file.h"
#include "package/package_paths.h"
#include "package/package_row.h"
#include "session/link_handling.h"
#include "session/run_journal.h"
#include "shell/run_log.h"
#include "text/md5.h"

namespace quobix {

std::string writingFileMessage(int worker, std::size_t lastItem, std::size_t total,
                               std::size_t successes, std::size_t failures) {
    return " 线程：" + std::to_string(worker) + " 第：" + std::to_string(lastItem) + "/" +
           std::to_string(total) + " 个宝贝 下载完成！成功： " + std::to_string(successes) +
           " 失败：" + std::to_string(failures) + " 正在写文件...";
}

PackageChoices packageChoicesOf(const RunChoices& choices) {
    PackageChoices package;
    package.kind = choices.kind;
    package.links = {choices.options.hyperlinkMode, choices.options.replacementLink,
                     choices.wizard.hiddenSourceLink};
    return package;
}

namespace {

Failure notWritten(const Failure& failure) {
    return Failure{failure.kind, "数据包文件没有写成：" + failure.message};
}

// What the rows of a package written with `choices` follow: the earlier part handed over, or
// for an append the package there now (none: nothing).
Result<std::optional<std::string>> earlierPartFor(const std::string& path,
                                                  const PackageChoices& choices) {
    if (choices.earlierPart) {
        return choices.earlierPart;
    }
    if (choices.write != PackageWrite::Append) {
        return std::optional<std::string>();
    }
    Result<std::string> existing = readPackageFile(path);
    if (!existing) {
        if (existing.failure().kind == FailureKind::Missing) {
            return std::optional<std::string>();
        }
        return notWritten(existing.failure());
    }
    Result<std::string> part = appendedPackage(*existing, renderPackage({}, choices.kind));
    if (!part) {
        return notWritten(part.failure());
    }
    return std::optional<std::string>(std::move(part).value());
}

}  // namespace

void finishRecords(std::span<ItemRecord> items, const PackageChoices& choices,
                   const std::function<void(std::string_view)>& log) {
    applyLinkHandling(items, choices.links, log);
}

Status writeItemPackage(const std::string& path, const std::vector<ItemRecord>& items,
                        const PackageChoices& choices,
                        const std::function<void(std::string_view)>& log,
                        const std::function<void(const PackageWriting&)>& writing) {
    return writeItemPackage(
        path, items.size(),
        [&items](std::size_t index) -> Result<ItemRecord> {
            return items[index];  // asked for twice: for the links' decision, for its row
        },
        choices, log, writing);
}

Status writeItemPackage(const std::string& path, std::size_t count, const PackageItemAt& itemAt,
                        const PackageChoices& choices,
                        const std::function<void(std::string_view)>& log,
                        const std::function<void(const PackageWriting&)>& writing) {
    // finishRecords one item at a time: whether the links are worked on is decided over every
    // item before the first is written, and each is handled as its row is written.
    bool linkWork = false;
    if (choices.links.mode != HyperlinkMode::Keep) {
        for (std::size_t index = 0; index < count && !linkWork; ++index) {
            Result<ItemRecord> item = itemAt(index);
            if (!item) {
                return notWritten(item.failure());
            }
            linkWork = holdsLinksToHandle(*item, choices.links);
        }
    }
    if (linkWork && log) {
        // Said where the work was done over all items at once: it goes with every row now.
        log(kLinkHandlingStartMessage);
        log(kLinkHandlingDoneMessage);
    }
    Result<std::optional<std::string>> earlier = earlierPartFor(path, choices);
    if (!earlier) {
        return earlier.failure();
    }
    const std::string& earlierBytes = earlier->value_or(std::string());
    // Refused before the writing is recorded.
    if (const Status fits = *earlier ? rowsCanFollow(earlierBytes, choices.kind) : Status(Done{});
        !fits) {
        return notWritten(fits.failure());
    }
    if (writing) {
        writing(PackageWriting{earlierBytes.size(), md5Hex(earlierBytes), count});
    }
    return writePackageRows(
        path, *earlier ? std::optional<std::string_view>(earlierBytes) : std::nullopt, count,
        [&](std::size_t index) -> Result<ItemRecord> {
            Result<ItemRecord> item = itemAt(index);
            if (item) {
                handleItemLinks(*item, choices.links, linkWork);
            }
            return item;
        },
        choices.kind);
}

Result<std::optional<std::string>> earlierPackagePart(const std::string& path,
                                                      const PackageWriting& writing,
                                                      PackageKind kind) {
    if (writing.earlierBytes == 0) {
        return std::optional<std::string>();
    }
    const Failure changed{
        FailureKind::Invalid,
        "数据包 " + std::string(path) + " 在上次生成后被改动或删除了，续传无法保留它原有的宝贝"};
    Result<std::string> now = readPackageFile(path);
    if (!now) {
        return changed;
    }
    const auto isTheEarlierPart = [&writing](const std::string& part) {
        return part.size() == writing.earlierBytes && md5Hex(part) == writing.earlierMd5;
    };
    // Written: the part begins the file. Never written: the file is that part as it stood.
    if (std::string part = now->substr(0, writing.earlierBytes); isTheEarlierPart(part)) {
        return std::optional<std::string>(std::move(part));
    }
    if (Result<std::string> part = appendedPackage(*now, renderPackage({}, kind));
        part && isTheEarlierPart(*part)) {
        return std::optional<std::string>(std::move(part).value());
    }
    return changed;
}

namespace {

// The package item at `index`: its record, or its row read back from the run's journal.
Result<ItemRecord> packageItemAt(const std::vector<PackageItem>& items, std::size_t index,
                                 const FinishingContext& context) {
    const PackageItem& item = items[index];
    if (item.record != nullptr) {
        return *item.record;
    }
    if (context.journal == nullptr || !item.place) {
        return Failure{FailureKind::Invalid, "一个宝贝的记录不见了"};
    }
    Result<JournalEntry> entry = context.journal->entryAt(*item.place);
    if (!entry) {
        return entry.failure();
    }
    std::optional<ItemRecord> record = recordOfStoredRow(entry->row, context.package.kind);
    if (!record) {
        return Failure{FailureKind::Invalid,
                       utf8Of(context.journal->file()) + " 中的续传记录被改动了"};
    }
    return std::move(*record);
}

}  // namespace

FinishingResult finishPackage(FinishRequest& request, const FinishingContext& context,
                              const std::vector<PackageItem>& items) {
    FinishingResult result;
    result.summary.total = request.total;
    result.summary.successes = request.successes;
    result.summary.failed = request.failures;
    result.summary.incompleteItems = request.incompleteItems;
    result.summary.stopReason = request.stopReason;
    const std::size_t notDone =
        request.total > request.successes ? request.total - request.successes : 0;
    result.summary.stopped = !request.normalEnd;
    // A stop leaves items that were never started, or that it cut short: they failed at
    // nothing, and stay in the list for the next run.
    result.summary.failures =
        result.summary.stopped ? std::min(request.failures.size(), notDone) : notDone;
    result.summary.left = notDone - result.summary.failures;
    result.summary.incomplete = request.incomplete;
    result.summary.skippedCopied = context.skippedCopied;
    result.summary.duplicates = context.duplicateRows;
    result.summary.alreadyInPackage = context.alreadyInPackage;

    context.session.setAddressBuffer({});

    const auto logWriting = [&] {
        if (request.normalEnd) {
            context.log.log(writingFileMessage(request.workerNumber, request.lastItem,
                                               request.total, request.successes,
                                               result.summary.failures));
        }
    };
    const auto recordWriting = [&](const PackageWriting& writing) {
        logWriting();
        // Before the file: a resume after it then writes the package again instead of
        // adding the run's rows to it a second time.
        if (context.journal != nullptr) {
            if (!context.journal->recordPackageWriting(writing)) {
                context.log.log(" 续传记录写不进去：" + utf8Of(context.journal->file()));
            }
        }
    };

    result.packagePath = context.session.savePath();
    result.kind = context.package.kind;
    if (request.successes == 0) {
        logWriting();
        result.error = kNothingHarvestedError;
        context.log.log(kNothingHarvestedLog);
    } else if (const Status written = writeItemPackage(
                   result.packagePath, items.size(),
                   [&](std::size_t index) { return packageItemAt(items, index, context); },
                   context.package,
                   [&context](std::string_view message) { context.log.log(message); },
                   recordWriting)) {
        result.written = true;
        result.summary.packagePath = result.packagePath;
        context.log.log(" 文件写成功！");
        context.log.log(" 数据包存放位置" + result.packagePath);
    } else {
        result.error = written.failure().message;
        context.log.log(" 文件写失败！" + result.error +
                        "，已完成的宝贝留在列表中，可以再生成一次。");
    }

    // The next run gets a new default file unless the user chooses one.
    context.session.setSavePath(std::string(kSavePathDefaultText));
    context.events.savePathChanged(std::string(kSavePathDefaultText));

    context.list.setLocked(false);
    if (result.written) {
        // The rows the run harvested itself, whatever the list's selection says; what stays
        // is what failed or was never reached. They go by row, not by name as "删除" does: a
        // failed row that shares its name with a harvested one must not be the one removed.
        context.list.removeRows(request.harvestedRows);
        const bool listSaved = !context.saveList || context.saveList();
        if (context.journal != nullptr) {
            if (listSaved) {
                context.journal->remove();
            } else {
                context.log.log(kListNotSavedLog);
            }
        }
    } else if (request.successes == 0 && request.stopReason.empty() && context.journal != nullptr) {
        // It holds nothing. A run a full disk stopped keeps it all the same, so that it goes on
        // with --resume as the same run, its choices unchanged.
        context.journal->remove();
    }

    context.events.summary(result.summary);
    return result;
}

}  // namespace quobix
