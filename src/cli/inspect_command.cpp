#include "cli/inspect_command.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "base/atomic_file.h"
#include "cli/cli_context.h"
#include "collect/listing_offers.h"
#include "harvest/page/detail_page.h"
#include "harvest/page/page_inspection.h"
#include "harvest/taobao/category_table.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix::cli {
namespace {

// The page to inspect, or the exit code of why there is none (its reason written on `err`).
struct PageOrExit {
    std::string page;
    int exitCode = kExitOk;
};

PageOrExit savedPage(const std::string& file, std::ostream& err) {
    const Result<std::string> bytes = readFileContents(file);
    if (!bytes) {
        err << "无法读取页面 " << file << "：" << bytes.failure().message << "\n";
        return {{}, exitCodeOf(bytes.failure().kind)};
    }
    return {savedPageText(*bytes)};
}

// The offer's page from the detail host of the settings. An address is read for its offer
// id only: the page always comes from the configured host, whatever host the address names.
PageOrExit fetchedPage(const std::string& offer, const Hosts& hosts, std::ostream& err) {
    const std::string offerId = isAsciiDigits(offer) ? offer : offerIdOfAddress(offer, hosts);
    if (offerId.empty()) {
        err << "“" << offer << "”既不是宝贝 ID，也不是宝贝页的地址。\n";
        return {{}, kExitNoInput};
    }
    const web::FetchedPage fetched = requestDetailPage(offerId, hosts);
    if (fetched.failure || fetched.text.empty()) {
        err << "宝贝 " << offerId << " 没有详情页（"
            << (fetched.failure ? fetched.failure->message : "市场没有发来任何内容") << "）。\n";
        return {{}, kExitNoInput};
    }
    return {fetched.text};
}

}  // namespace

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
    offer->excludes(page);
    command->add_flag("--json", arguments.json,
                      "输出一个 JSON 对象（UTF-8，值与页面上写的相同），代替带标签的各行");
    addOptionsFolderOption(*command, arguments.optionsDir);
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
    const PageOrExit source = arguments.pageFile.empty()
                                  ? fetchedPage(arguments.offer, context.hosts, err)
                                  : savedPage(arguments.pageFile, err);
    if (source.exitCode != kExitOk) {
        return source.exitCode;
    }
    if (isSecurityCheck(source.page, context.hosts)) {
        err << "市场回答的是安全验证，不是宝贝页。请在桌面程序的登录窗口登录并完成验证，然后再试。"
               "\n";
        return kExitNoInput;
    }
    const CategoryTable table = loadCategoryTable(context.optionsDir);
    const PageInspection inspection = inspectPage(
        source.page, [&table](std::string_view sourceCatId) { return table.nameOf(sourceCatId); });
    if (!isOfferPage(inspection)) {
        err << "这不是宝贝页：程序从中读不到标题（宝贝可能已下架，或这是市场的其他页面）。\n";
        return kExitNoInput;
    }
    out << (arguments.json ? inspectionJson(inspection) + "\n" : inspectionText(inspection));
    return kExitOk;
}

}  // namespace quobix::cli
