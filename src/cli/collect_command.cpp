/*
 * Declares the collect subcommand and runs it, adding the rows found at addresses or in saved
 * pages to a list file. Parsing fills CollectArguments; runCollectCommand then checks the address
 * file and the list path before it opens the options folder, so a mistake in either ends the
 * command early. Hosts, log and pace go with the requests to collectIntoListFile, which gets a
 * callback for choosing a page range. The result is an exit code, with errors on err and the final
 * count on out.
 */
#include "cli/collect_command.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <mutex>
#include <optional>
#include <ostream>
#include <vector>

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "cli/cli_context.h"
#include "cli/console_run_log.h"
#include "session/collecting.h"
#include "session/list_file.h"
#include "shell/options.h"

namespace quobix::cli {

// The options write into the fields of `arguments` during parsing, so that object must outlive the
// parse.
CLI::App* addCollectCommand(CLI::App& app, CollectArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "collect",
        "识别宝贝、列表或店铺地址，把找到的行追加到宝贝列表文件（没有时新建），与“添加到列表”"
        "相同；运行日志输出到标准输出");
    command->add_option("--list", arguments.list, "要追加到的宝贝列表文件")
        ->required()
        ->option_text("FILE");
    CLI::Option_group* sources = command->add_option_group("地址来源");
    sources
        ->add_option("--address", arguments.addresses,
                     "一个或多个地址（也可以是分享文字或宝贝 ID）")
        ->option_text("A ...");
    sources->add_option("--addresses", arguments.addressesFile, "地址文件，每行一个")
        ->option_text("FILE");
    sources
        ->add_option("--page", arguments.pageFiles,
                     "从浏览器保存的列表、搜索或店铺页面（编码按文件的字节判断：字节顺序标记，或 "
                     "UTF-8，否则按页面声明，再否则 GB18030），"
                     "读取时不发任何请求")
        ->option_text("SAVED.html ...");
    // Exactly one of the three sources must be given; CLI11 refuses none or two.
    sources->require_option(1);
    command
        ->add_option("--mode", arguments.mode,
                     "single：宝贝地址（默认）；listing：店铺的分类或搜索列表；shop：整个店铺")
        ->check(CLI::IsMember({"single", "listing", "shop"}))
        ->option_text("single|listing|shop");
    command->add_option("--pages", arguments.pages, "超过 35 页的列表要读取的页码范围，最多 36 页")
        ->check(CLI::Validator(
            [](std::string& text) {
                // An empty string tells CLI11 that the value is accepted. This checks the form
                // alone; whether the range suits the list is checked once its last page is known.
                return pageRangeOf(text) ? std::string()
                                         : "须为 FIRST-LAST 形式的两个页码，不是“" + text + "”";
            },
            "FIRST-LAST"))
        ->option_text("FIRST-LAST");
    addOptionsFolderOption(*command, arguments.optionsDir);
    command
        ->add_option("--pace", arguments.pace,
                     "向市场发出的两个页面请求之间至少相隔 MS 毫秒，另加少许随机间隔；0：网络允许"
                     "多快就多快（优先于设置文件）")
        ->check(CLI::Range(0, kMaxPaceMilliseconds))
        ->option_text("MS");
    return command;
}

int runCollectCommand(const CollectArguments& arguments, std::ostream& out, std::ostream& err) {
    const CollectionMode mode =
        parseCollectionMode(arguments.mode).value_or(CollectionMode::Single);
    std::vector<std::string> lines = arguments.addresses;
    if (!arguments.addressesFile.empty()) {
        const Result<std::string> bytes = readFileContents(pathOfUtf8(arguments.addressesFile));
        if (!bytes) {
            err << "无法读取地址文件 " << arguments.addressesFile << "。\n";
            return exitCodeOf(bytes.failure().kind);
        }
        // Nothing is lost by the assignment: the option group does not let --address and
        // --addresses come together.
        lines = addressLines(*bytes);
    }
    // A list file in a folder that is not there is a mistyped path: no folder is made for it.
    if (const std::optional<Failure> refusal = listFileRefusal(pathOfUtf8(arguments.list))) {
        err << refusal->message << "。\n";
        return kExitUsage;
    }

    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    CliContext& context = **opened;
    Options options;
    options.load(context.settings);
    // The option's range starts at 0, so a negative pace means it was not given and the settings
    // file's pace stays. A given 0 is a real choice and overrides it.
    if (arguments.pace >= 0) {
        options.setPaceMilliseconds(arguments.pace);
    }
    // The log receives this mutex, and the direct writes below take it too, so that their lines do
    // not mix. It is declared first because it must outlive the log.
    std::mutex outMutex;
    ConsoleRunLog log(out, outMutex);
    bool rangeRefused = false;
    // Parsing has already refused text that is not a range, so an empty optional here means
    // --pages was absent.
    const std::optional<PageRange> pages =
        arguments.pages.empty() ? std::nullopt : pageRangeOf(arguments.pages);
    ListFileCollect collect{
        .listFile = pathOfUtf8(arguments.list),
        .requests = addRequestsOf(mode, lines),
        .savedPages = arguments.pageFiles,
        .settings = {.hosts = context.hosts,
                     .log = log,
                     .pace = std::chrono::milliseconds(options.snapshot().paceMilliseconds)}};
    // Captures locals by reference, so it must not be called after this function returns.
    // Returning no range declines the list, and rangeRefused remembers that for the exit code.
    collect.settings.choosePageRange = [&](int lastPage) -> std::optional<PageRange> {
        std::lock_guard lock(outMutex);
        if (!pages) {
            err << "该列表共有 " << lastPage << " 页；超过 " << kPagesWithoutRange
                << " 页时只读取最多 " << kMaxPageSpan + 1
                << " 页的范围：请用 --pages FIRST-LAST 给出。\n";
            rangeRefused = true;
            return std::nullopt;
        }
        if (const auto refusal = pageRangeRefusal(pages->first, pages->last, lastPage)) {
            err << "--pages " << arguments.pages << "（共 " << lastPage << " 页）：" << *refusal
                << "\n";
            rangeRefused = true;
            return std::nullopt;
        }
        return pages;
    };

    const Result<ListFileCollected> collected = collectIntoListFile(collect);
    if (!collected) {
        return stopOn(err, collected.failure());
    }
    // Adding no row is a failure even when collecting itself succeeded. The code is 2 if a page
    // range was missing or refused, since other arguments could help, and 3 otherwise.
    if (collected->added == 0) {
        err << "没有添加任何一行；" << arguments.list << " 保持原样。\n";
        return rangeRefused ? kExitUsage : kExitNoInput;
    }
    std::lock_guard outLock(outMutex);
    out << "已向 " << arguments.list << " 添加 " << collected->added << " 行；现在共有 "
        << collected->rows << " 行。\n";
    return kExitOk;
}

}  // namespace quobix::cli
