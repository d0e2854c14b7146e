#include "cli/usage_text.h"

#include <CLI/CLI.hpp>
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "session/message_wording.h"

namespace quobix::cli {
namespace {

// The help's headings and the line under a command that needs one option of a group.
class ChineseFormatter : public CLI::Formatter {
public:
    ChineseFormatter() {
        const std::array<std::pair<const char*, const char*>, 11> labels{{
            {"Usage", "用法"},
            {"OPTIONS", "选项"},
            {"SUBCOMMAND", "命令"},
            {"SUBCOMMANDS", "命令"},
            {"Positionals", "位置参数"},
            {"Options", "选项"},
            {"Subcommands", "命令"},
            {"REQUIRED", "（必填）"},
            {"Env", "环境变量"},
            {"Needs", "需要"},
            {"Excludes", "不能同用"},
        }};
        for (const auto& [key, text] : labels) {
            label(key, text);
        }
    }

    std::string make_description(const CLI::App* app) const override {
        std::string description = app->get_description();
        const std::size_t least = app->get_require_option_min();
        const std::size_t most = app->get_require_option_max();
        if (least > 0 && least == most) {
            description += "\n[以下选项须给出其中 " + std::to_string(least) + " 个]";
        } else if (least > 0) {
            description += "\n[以下选项至少须给出 " + std::to_string(least) + " 个]";
        } else if (most > 0) {
            description += "\n[以下选项至多给出 " + std::to_string(most) + " 个]";
        }
        return description.empty() ? std::string() : description + "\n";
    }
};

// The parser's messages, each form with its Chinese wording ($1, $2: the parts it quotes).
// The first form that matches the whole message wins.
constexpr std::array<MessageWording, 12> kWordings{{
    {R"(^A subcommand is required$)", "需要一个命令（collect、harvest 等，见 --help）"},
    {R"(^Requires at least \d+ subcommands?$)", "需要一个命令（见 --help）"},
    {R"(^(.+) is required$)", "缺少必填选项 $1"},
    {R"(^The following arguments? (?:was|were) not expected: (.*)$)", "无法识别的参数：$1"},
    {R"(^(.+): (.+) not in \{(.*)\}$)", "$1 的值 $2 不在可选值 {$3} 之中"},
    {R"(^(.+): Value (.+) not in range (.+) to (.+)$)", "$1 的值 $2 不在 $3 到 $4 之间"},
    {R"(^(.+) requires (.+)$)", "$1 须与 $2 一起使用"},
    {R"(^(.+) excludes (.+)$)", "$1 不能与 $2 同时使用"},
    {R"(^Expected exactly (\d+) arguments? to (.+), got (\d+)$)", "$2 需要 $1 个值，给出了 $3 个"},
    {R"(^Could not convert: (.+) = (.*)$)", "无法读取 $1 的值 $2"},
    {R"(^(.+): 1 required \S+ missing$)", "$1 缺少一个值"},
    // An option's own check failed: its message (the program's checks speak Chinese).
    {R"(^(.+?): (.+)$)", "$1：$2"},
}};

}  // namespace

std::string usageErrorText(const CLI::Error& error) {
    const std::string message = error.what();
    return rewordMessage(message, kWordings).value_or("用法错误：" + message);
}
void useChineseUsageTexts(CLI::App& app) {
    app.formatter(std::make_shared<ChineseFormatter>());
    app.option_defaults()->group("选项");
    app.set_help_flag("-h,--help", "显示本帮助并退出");
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return "quobix-cli：" + usageErrorText(error) + "\n加 --help 查看用法。\n";
    });
}

void nameCommandsGroup(CLI::App& app) {
    for (CLI::App* command : app.get_subcommands({})) {
        command->group("命令");
        // A command's help flag is made before it takes over the option group's name.
        if (CLI::Option* help = command->get_help_ptr()) {
            help->group("选项");
        }
    }
}

}  // namespace quobix::cli
