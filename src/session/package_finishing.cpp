#include "session/package_finishing.h"

#include <algorithm>
#include <utility>

#include "collect/item_list.h"
#include "package/package_file.h"
#include "session/link_handling.h"
#include "session/run_journal.h"
#include "shell/run_log.h"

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

Status writeItemPackage(const std::string& path, std::vector<ItemRecord> items,
                        const PackageChoices& choices,
                        const std::function<void(std::string_view)>& log,
                        const std::function<void()>& writing) {
    applyLinkHandling(items, choices.links, log);
    if (writing) {
        writing();
    }
    return writePackageFile(path, renderPackage(items, choices.kind), choices.write);
}

FinishingResult finishPackage(FinishRequest& request, const FinishingContext& context) {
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

    context.session.setAddressBuffer({});

    const auto logWriting = [&] {
        if (request.normalEnd) {
            context.log.log(writingFileMessage(request.workerNumber, request.lastItem,
                                               request.total, request.successes,
                                               result.summary.failures));
        }
    };

    result.packagePath = context.session.savePath();
    result.kind = context.package.kind;
    if (request.successes == 0 && !context.writeEmptyPackage) {
        logWriting();
        result.error = kNothingHarvestedError;
        context.log.log(kNothingHarvestedLog);
    } else if (const Status written = writeItemPackage(
                   result.packagePath, std::move(request.items), context.package,
                   [&context](std::string_view message) { context.log.log(message); },
                   logWriting)) {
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
