/*
 * Puts the parser's help and errors into Chinese and catches mistyped words before parsing.
 * useChineseUsageTexts installs the formatter and the error wording on the app, and commands added
 * later inherit them; the group names and exit code footers are set by walking the commands that
 * already exist. unknownWordsText works on the raw words: it picks the command, gathers the option
 * names known there, and reports the first word that fits none. Its suggestions come from
 * closestName, which ranks the known names by edit distance.
 */
#include "cli/usage_text.h"

#include <CLI/CLI.hpp>
#include <algorithm>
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
    // The keys are the labels CLI11 looks up while formatting; a key without an entry here is
    // printed as it is, in English.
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
        // CLI11 uses 0 as "no limit", so the pair picks the wording: 1 and 1 give "exactly 1", 1
        // and 0 give "at least 1", 0 and 1 give "at most 1", and 0 and 0 add nothing.
        if (least > 0 && least == most) {
            description += "\n[以下选项须给出其中 " + std::to_string(least) + " 个]";
        } else if (least > 0) {
            description += "\n[以下选项至少须给出 " + std::to_string(least) + " 个]";
        } else if (most > 0) {
            description += "\n[以下选项至多给出 " + std::to_string(most) + " 个]";
        }
        return description.empty() ? std::string() : description + "\n";
    }

    // An option group under its own name, not the parser's "[Option Group: …]".
    std::string make_expanded(const CLI::App* sub) const override {
        std::string text = CLI::Formatter::make_expanded(sub);
        // For a group without a name of its own this is the bracketed heading the base class has
        // just printed. The replacement happens only if the text really begins with it, so a
        // different layout is left untouched.
        const std::string generic = sub->get_display_name(true);
        if (sub->get_name().empty() && text.starts_with(generic)) {
            text.replace(0, generic.size(), sub->get_group() + "：");
        }
        return text;
    }

    // The value's name and whether the option is required; what it cannot go with is said
    // in its description, in words.
    std::string make_option_opts(const CLI::Option* option) const override {
        std::string text;
        // An explicit option text replaces everything below, including the required mark, so such
        // an option must say in its description what the seller needs to know.
        if (!option->get_option_text().empty()) {
            return " " + option->get_option_text();
        }
        // Flags have type size 0 and take no value, so they show neither a type nor the dots for
        // repeated values.
        if (option->get_type_size() != 0 && !option->get_type_name().empty()) {
            text += " " + get_label(option->get_type_name());
        }
        if (option->get_type_size() != 0 &&
            option->get_expected_max() == CLI::detail::expected_max_vector_size) {
            text += " ...";
        }
        if (option->get_required()) {
            text += " " + get_label("REQUIRED");
        }
        return text;
    }

    std::string make_option_desc(const CLI::Option* option) const override {
        std::string text = option->get_description();
        std::string excluded;
        // CLI11 records an exclusion on both options, so each of the two names the other in its
        // help.
        for (const CLI::Option* other : option->get_excludes()) {
            excluded += (excluded.empty() ? "" : "、") + other->get_name();
        }
        if (!excluded.empty()) {
            text += "（不能与 " + excluded + " 同时给出）";
        }
        return text;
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
    // The order of kWordings matters. "A subcommand is required" also fits the general "(.+) is
    // required", and the last form fits nearly any message with a colon, so a new specific form
    // has to stand before the general ones.
    return rewordMessage(message, kWordings).value_or("用法错误：" + message);
}
namespace {

// Each command's exit codes, as its help lists them.
constexpr std::array<std::pair<const char*, const char*>, 5> kExitCodes{{
    {"collect",
     "退出码：\n"
     "  0  至少添加了一行\n"
     "  2  用法错误（也包括不被接受的 --pages 页码范围）\n"
     "  3  地址没有得到任何一行，或宝贝列表文件有误\n"
     "  4  宝贝列表文件没有写成，或列表正被一次生成使用\n"
     "  7  设置文件存在但无法读取"},
    {"harvest",
     "退出码：\n"
     "  0  数据包已写成\n"
     "  2  用法错误（也包括 --list 与 --out 是同一个文件，或 --out 处已有文件而没有给出 --append "
     "或 "
     "--overwrite）\n"
     "  3  宝贝列表文件缺失或有误\n"
     "  4  数据包或宝贝列表文件没有写成\n"
     "  5  没有开始生成（也包括有未完成的生成而没有给出 --resume，或列表被另一个命令占用）\n"
     "  6  没有一个宝贝成功（不写数据包；--out 处已有的文件保持原样）\n"
     "  7  设置文件存在但无法读取"},
    {"offer",
     "退出码：\n"
     "  0  完成\n"
     "  2  用法错误（也包括 --out 处已有文件而没有给出 --overwrite）\n"
     "  3  宝贝页上没有宝贝，或市场回答了安全验证\n"
     "  4  数据包没有写成\n"
     "  5  没有开始（--out 处有一次未完成的生成，或数据包正被另一个命令使用）\n"
     "  7  设置文件存在但无法读取"},
    {"inspect",
     "退出码：\n"
     "  0  完成\n"
     "  2  用法错误\n"
     "  3  页面文件缺失或无法读取，或宝贝页上没有宝贝\n"
     "  7  设置文件存在但无法读取"},
    {"watch",
     "退出码：\n"
     "  0  检查已进行（无论发现了什么）\n"
     "  2  用法错误\n"
     "  3  没有货源目录，或没有要检查的宝贝\n"
     "  4  --forget 没有删成\n"
     "  5  另一个检查正在使用货源目录"},
}};

// Levenshtein distance kept in a single row: before step i, row[j] is the cost of turning the
// first i-1 bytes of `from` into the first j bytes of `to`. Two swapped letters cost 2, as in
// "lsit" and "list". It counts bytes, so one Chinese character in UTF-8 can cost up to 3.
std::size_t editDistance(std::string_view from, std::string_view to) {
    std::vector<std::size_t> row(to.size() + 1);
    for (std::size_t j = 0; j <= to.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= from.size(); ++i) {
        // `diagonal` holds the previous row's value at j-1, which the overwriting would otherwise
        // lose.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= to.size(); ++j) {
            const std::size_t above = row[j];
            // The three candidates are dropping a byte of `from`, inserting a byte of `to`, and
            // keeping or replacing one, which is free when the bytes are equal.
            row[j] = std::min(
                {row[j] + 1, row[j - 1] + 1, diagonal + (from[i - 1] == to[j - 1] ? 0U : 1U)});
            diagonal = above;
        }
    }
    return row[to.size()];
}

bool isPriceOperator(std::string_view word) {
    return word == "加" || word == "减" || word == "乘" || word == "除";
}

// A negative number is a value, not an option.
bool looksLikeOption(std::string_view word) {
    // "-5" and "-.5" are values, and a lone "-" is too short to be an option. "--" does pass as an
    // option, so callers must deal with it first.
    return word.size() > 1 && word.front() == '-' && (word[1] < '0' || word[1] > '9') &&
           word[1] != '.';
}

// Gives the names with their dashes, long before short for each option, so they compare directly
// with typed words.
std::vector<std::string> optionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        for (const std::string& name : option->get_lnames()) {
            names.push_back("--" + name);
        }
        for (const std::string& name : option->get_snames()) {
            names.push_back("-" + name);
        }
    }
    return names;
}

std::string unknownText(const char* what, const std::string& word, const std::string& closest) {
    return std::string(what) + " " + word +
           (closest.empty() ? "（见 --help）" : "（是不是 " + closest + "？）");
}

std::string_view withoutDashes(std::string_view word) {
    // A word of dashes alone makes find_first_not_of return npos, and substr would throw on that;
    // the min turns it into an empty result.
    return word.substr(std::min(word.find_first_not_of('-'), word.size()));
}

// Before a command, a word may mean one of the program's own options or a command, with or
// without dashes ("--verison", "--colect", "hlep"): the names are compared without them.
std::string closestProgramWord(std::string_view word, const CLI::App& app) {
    std::vector<std::string> shown = optionNames(app);
    for (const CLI::App* command : app.get_subcommands({})) {
        if (!command->get_name().empty()) {
            shown.push_back(command->get_name());
        }
    }
    // `bare` runs parallel to `shown`: the match is made on the bare name, and its index fetches
    // the form to display. "hlep" finds "help" and is answered with "--help".
    std::vector<std::string> bare;
    bare.reserve(shown.size());
    for (const std::string& name : shown) {
        bare.emplace_back(withoutDashes(name));
    }
    const std::string closest = closestName(withoutDashes(word), bare);
    const auto at = std::find(bare.begin(), bare.end(), closest);
    // The index is used only for a nonempty match, which came from `bare` and so is found there.
    return closest.empty() ? std::string() : shown[static_cast<std::size_t>(at - bare.begin())];
}

}  // namespace

std::string closestName(std::string_view word, const std::vector<std::string>& known) {
    std::string best;
    std::size_t bestDistance = 0;
    for (const std::string& name : known) {
        const std::size_t distance = editDistance(word, name);
        // The strict comparison keeps the earlier name on a tie, so the order of `known` decides
        // between equals.
        if (best.empty() || distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    // Two slips, or a third of a long name, still mean the name; more is another word.
    const std::size_t near = std::max<std::size_t>(2, word.size() / 3);
    return !best.empty() && bestDistance <= near ? best : std::string();
}

std::optional<std::string> unknownWordsText(const CLI::App& app,
                                            const std::vector<std::string>& words) {
    if (words.empty()) {
        return std::nullopt;
    }
    const CLI::App* command = &app;
    std::size_t next = 0;
    // A first word that looks like an option belongs to the program itself, so `command` stays at
    // the app and checking begins with that word. Otherwise the word must name a command, and
    // checking begins after it.
    if (!looksLikeOption(words[0])) {
        const auto subs = app.get_subcommands({});
        const auto found = std::find_if(subs.begin(), subs.end(), [&](const CLI::App* sub) {
            return !sub->get_name().empty() && sub->check_name(words[0]);
        });
        if (found == subs.end()) {
            return unknownText("未知命令", words[0], closestProgramWord(words[0], app));
        }
        command = *found;
        next = 1;
    }
    std::vector<std::string> known = optionNames(*command);
    for (const CLI::App* group : command->get_subcommands({})) {
        // Subcommands without a name are option groups. Their options are typed like the command's
        // own, so leaving them out would report valid options as unknown.
        if (group->get_name().empty()) {
            const std::vector<std::string> more = optionNames(*group);
            known.insert(known.end(), more.begin(), more.end());
        }
    }
    for (std::size_t i = next; i < words.size(); ++i) {
        const std::string& word = words[i];
        // After "--" the parser takes the words as positional, whatever they begin with. This must
        // precede the option test, which would call "--" unknown.
        if (word == "--") {
            break;
        }
        // Without quotes, --price 加 5 arrives as three words. A negative amount such as "-5" is
        // still recognised as the second half, because it does not look like an option.
        if (word == "--price" && i + 2 < words.size() && isPriceOperator(words[i + 1]) &&
            !looksLikeOption(words[i + 2])) {
            return "--price 的值被分成了两个参数（" + words[i + 1] + " 和 " + words[i + 2] +
                   "）：请加引号，如 --price \"" + words[i + 1] + " " + words[i + 2] + "\"";
        }
        if (!looksLikeOption(word)) {
            continue;
        }
        // Cuts off an attached value: "--lsit=a" is looked up as "--lsit". Without "=", find gives
        // npos and the whole word stays.
        const std::string name = word.substr(0, word.find('='));
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            return unknownText(
                "未知选项", name,
                command == &app ? closestProgramWord(name, app) : closestName(name, known));
        }
    }
    return std::nullopt;
}

void setExitCodeFooters(CLI::App& app) {
    app.footer("各命令的退出码见 quobix-cli 命令 --help，如 quobix-cli harvest --help。");
    for (CLI::App* command : app.get_subcommands({})) {
        for (const auto& [name, codes] : kExitCodes) {
            // Compares the text, so the names in kExitCodes must match those given to
            // add_subcommand; a command without an entry gets no footer here. The codes are
            // literal text and must be changed by hand along with the commands.
            if (command->get_name() == name) {
                command->footer(codes);
            }
        }
    }
}

void useChineseUsageTexts(CLI::App& app) {
    app.formatter(std::make_shared<ChineseFormatter>());
    app.option_defaults()->group("选项");
    app.set_help_flag("-h,--help", "显示本帮助并退出");
    // app.exit uses this for parse errors; requests for help or the version do not pass through
    // it.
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
