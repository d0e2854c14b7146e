/*
 * Registers the watch command and runs it in one of two ways: deleting offers from the catalogue,
 * or checking their sources again. A check combines the command line with the settings, runs on a
 * worker thread, and is watched by a second thread that passes on a stop request. The calling
 * thread waits for both, then prints the report or the refusal. Numeric options are treated as not
 * given while they are negative, which lets 0 be a real value.
 */
#include "cli/watch_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <ostream>
#include <thread>

#include "base/path_text.h"
#include "base/stop_request.h"
#include "cli/cli_context.h"
#include "session/offer_catalogue.h"
#include "session/source_check.h"
#include "session/source_check_report.h"
#include "shell/options.h"

namespace quobix::cli {
namespace {

int runForget(const WatchArguments& arguments, CatalogueHandle& handle, std::ostream& out,
              std::ostream& err) {
    // Holding the shared pointer keeps the catalogue alive while the offers are being deleted.
    const std::shared_ptr<Catalogue> catalogue = handle.get();
    if (!catalogue) {
        return kExitNoInput;  // the handle has said why
    }
    const Result<std::size_t> removed = forgetOffers(*catalogue, arguments.forget);
    if (!removed) {
        err << removed.failure().message << "\n";
        return kExitWriteFailed;
    }
    out << "已从货源目录删除 " << *removed << " 个宝贝。\n";
    return kExitOk;
}

int exitCodeOf(SourceCheckRefusal refusal) {
    switch (refusal) {
        case SourceCheckRefusal::NoCatalogue:
        case SourceCheckRefusal::NothingToCheck:
            return kExitNoInput;
        case SourceCheckRefusal::Busy:
            return kExitNotStarted;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new refusal is not handled.
    return kExitNotStarted;
}

}  // namespace

CLI::App* addWatchCommand(CLI::App& app, WatchArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "watch", "重新读取已复制宝贝的详情页，报告货源的变化（价格、售罄、规格、标题、下架）");
    CLI::Option* offers =
        command->add_option("--offers", arguments.offers, "只检查这些宝贝 ID")->option_text("ID…");
    CLI::Option* package =
        command->add_option("--package", arguments.package, "只检查最近复制到这个数据包的宝贝")
            ->option_text("FILE");
    // The check refuses negative numbers, so a seller cannot type the value that means "not
    // given".
    CLI::Option* olderThan = command
                                 ->add_option("--older-than", arguments.olderThanDays,
                                              "只检查至少 DAYS 天没有复制或检查过的宝贝")
                                 ->check(CLI::NonNegativeNumber)
                                 ->option_text("DAYS");
    CLI::Option* pace =
        command
            ->add_option("--pace", arguments.pace,
                         "所有线程向市场发出的两个页面请求之间至少相隔 MS 毫秒（默认：设置文件的）")
            ->check(CLI::Range(0, kMaxPaceMilliseconds))
            ->option_text("MS");
    CLI::Option* checkWait =
        command
            ->add_option("--check-wait", arguments.checkWait,
                         "遇到市场的安全验证时所有线程等待 SECONDS 秒后重试（每再遇到一次加倍）；"
                         "0：该宝贝算未检查")
            ->check(CLI::Range(0, kMaxCheckWaitSeconds))
            ->option_text("SECONDS");
    CLI::Option* json = command->add_flag("--json", arguments.json, "以一个 JSON 对象输出结果");
    // Deleting stands apart from checking, so it excludes the options that shape a check or its
    // output. The settings folder is added afterwards and may go with either.
    command->add_option("--forget", arguments.forget, "从货源目录中删除这些宝贝及其全部记录")
        ->option_text("ID…")
        ->excludes(offers)
        ->excludes(package)
        ->excludes(olderThan)
        ->excludes(pace)
        ->excludes(checkWait)
        ->excludes(json);
    addOptionsFolderOption(*command, arguments.optionsDir);
    return command;
}

int runWatchCommand(const WatchArguments& arguments, std::ostream& out, std::ostream& err) {
    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    if (!std::filesystem::exists(catalogueFile(context.optionsDir))) {
        err << "没有货源目录：" << utf8Of(catalogueFile(context.optionsDir))
            << "（生成过数据包后才有）。\n";
        return kExitNoInput;
    }
    // Receives the handle's messages and drops their leading spaces before printing. It refers to
    // err, which must outlive the handle.
    CatalogueHandle handle(context.optionsDir, [&err](std::string_view line) {
        err << line.substr(line.find_first_not_of(' ')) << "\n";
    });
    // Leaves before any check is set up, since deleting needs nothing but the handle.
    if (!arguments.forget.empty()) {
        return runForget(arguments, handle, out, err);
    }

    Options options;
    options.load(context.settings);
    const OptionsSnapshot settings = options.snapshot();
    SourceCheckSetup setup;
    setup.hosts = context.hosts;
    setup.selection.offerIds = arguments.offers;
    if (!arguments.package.empty()) {
        std::error_code ignored;
        // A relative path is resolved against the current directory: in /data, "a.csv" becomes
        // "/data/a.csv". The file need not exist, and links are not followed.
        setup.selection.package =
            utf8Of(std::filesystem::absolute(pathOfUtf8(arguments.package), ignored));
    }
    // 0 still sets the filter; a negative number leaves it unset.
    if (arguments.olderThanDays >= 0) {
        setup.selection.olderThanDays = arguments.olderThanDays;
    }
    // With 500 in the settings, --pace 0 gives 0 ms, and leaving it out gives 500 ms.
    setup.pace =
        std::chrono::milliseconds(arguments.pace >= 0 ? arguments.pace : settings.paceMilliseconds);
    setup.checkWait = std::chrono::seconds(arguments.checkWait >= 0 ? arguments.checkWait
                                                                    : settings.checkWaitSeconds);
    std::mutex errMutex;
    // The carriage return redraws the count on one line, and the last count ends that line. The
    // lock keeps each update whole when calls come from different threads.
    setup.progress = [&err, &errMutex](std::size_t done, std::size_t total) {
        std::lock_guard lock(errMutex);
        err << "\r已检查 " << done << "/" << total << std::flush;
        if (done == total) {
            err << "\n";
        }
    };

    SourceCheck check(handle);
    const StopRequests signals;
    SourceCheckOutcome outcome;
    // The worker writes `outcome` without a lock; that holds because nobody reads it until the
    // join below. `check`, `setup` and `outcome` are captured by reference and must live until
    // then.
    std::thread worker([&] { outcome = check.run(setup); });
    std::atomic<bool> finished{false};
    // The main thread watches for Ctrl-C while the check runs.
    std::thread watcher([&] {
        // Polls every 100 ms, so a stop request or the end of the check is noticed after about
        // that long. One call to stop is enough, and the loop ends with it.
        while (!finished.load()) {
            if (signals.raised()) {
                check.stop();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The order matters: the worker is joined first so that Ctrl-C is watched for the whole check,
    // and `finished` is set before the second join, which would otherwise wait for a signal that
    // may not come.
    worker.join();
    finished = true;
    watcher.join();

    // A refusal carries a message in place of a report, so the report is printed only without one.
    // Changes found at the source do not alter the exit code.
    if (outcome.refusal) {
        err << outcome.message << "\n";
        return exitCodeOf(*outcome.refusal);
    }
    out << (arguments.json ? sourceCheckJson(outcome.report) + "\n"
                           : sourceCheckTable(outcome.report));
    return kExitOk;
}

}  // namespace quobix::cli
