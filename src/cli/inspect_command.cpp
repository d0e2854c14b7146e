/*
 * Registers the inspect command and runs it: the parser fills an InspectArguments, then the run
 * opens the settings, reads one page by ID or from a saved file, and prints the result. Failures
 * go to err and decide the exit code. The arguments object must outlive parsing, because the
 * options write into it by reference.
 */
#include "cli/inspect_command.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "base/path_text.h"
#include "cli/cli_context.h"
#include "session/inspection.h"

namespace quobix::cli {

CLI::App* addInspectCommand(CLI::App& app, InspectArguments& arguments) {
    CLI::App* command = app.add_subcommand(
        "inspect",
        "显示程序从一个宝贝页读到的内容（页面格式、标题、类目、价格、库存、规格、图片、描述地址、"
        "1688 属性 ID 以及页面缺少的值），不生成：不写数据包、列表和图片");
    CLI::Option* offer =
        command
            ->add_option("OFFER", arguments.offer,
                         "宝贝 ID 或宝贝页地址（只取其中的 ID：页面总是从设置中的详情页主机下载）")
            ->option_text("ID|ADDRESS");
    CLI::Option* page =
        command
            ->add_option("--page", arguments.pageFile,
                         "从浏览器保存的宝贝页（编码按文件的字节判断：字节顺序标记，或 "
                         "UTF-8，否则按页面声明，再否则 GB18030），读取时不发任何请求")
            ->option_text("FILE");
    // CLI11 applies an exclusion to both options, so this bars giving both; the callback below
    // bars giving neither.
    offer->excludes(page);
    command->add_flag("--json", arguments.json,
                      "输出一个 JSON 对象（UTF-8，值与页面上写的相同），代替带标签的各行");
    addOptionsFolderOption(*command, arguments.optionsDir);
    // Runs inside app.parse. ValidationError is a ParseError, so main's catch turns it into
    // kExitUsage.
    command->callback([command, offer, page] {
        if (offer->count() == 0 && page->count() == 0) {
            throw CLI::ValidationError(command->get_name(), "须给出 ID、ADDRESS 或 --page FILE");
        }
    });
    return command;
}

int runInspectCommand(const InspectArguments& arguments, std::ostream& out, std::ostream& err) {
    const auto opened = CliContext::open(arguments.optionsDir, out, err);
    if (!opened) {
        return stopOnSettingsFile(err, opened.failure());
    }
    const CliContext& context = **opened;
    // An empty pageFile selects the download; otherwise the saved file is read and the offer text
    // plays no part.
    const Result<PageInspection> inspection =
        arguments.pageFile.empty()
            ? inspectOffer(arguments.offer, context.hosts, context.optionsDir)
            : inspectSavedPage(pathOfUtf8(arguments.pageFile), context.hosts, context.optionsDir);
    if (!inspection) {
        return stopOn(err, inspection.failure());
    }
    out << (arguments.json ? inspectionJson(*inspection) + "\n" : inspectionText(*inspection));
    return kExitOk;
}

}  // namespace quobix::cli
