// The command line's help and usage errors speak Chinese, like the Run log.

#include <string>
#include <vector>

#include "cli_test.h"

namespace quobix::test {
namespace {

// Runs the program with help options and with faulty command lines, and looks for fragments of
// Chinese text in what it prints. Help goes to standard output with exit code 0; a usage error
// goes to standard error with exit code 2. The first half reads three help texts, both for what
// they must hold and for what must not appear in them. The second half is a table that pairs a
// faulty command line with the message it must give.
class UsageTextTest : public CliTest {};

TEST_F(UsageTextTest, HelpAndUsageErrorsAreInChinese) {
    const ProcessResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"用法:", "选项:", "命令:", "退出码", "显示本帮助并退出"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
    }
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    const ProcessResult version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Only the major number is pinned, so a new minor version does not break the test.
    EXPECT_TRUE(version.out.starts_with("quobix-cli V2.")) << version.out;
    const ProcessResult collectHelp = run({"collect", "--help"});
    EXPECT_NE(collectHelp.out.find("[以下选项须给出其中 1 个]"), std::string::npos)
        << collectHelp.out;
    EXPECT_NE(collectHelp.out.find("\n地址来源：\n"), std::string::npos) << collectHelp.out;

    // None of the argument library's own words; each command's own exit codes, a line each.
    const ProcessResult harvestHelp = run({"harvest", "--help"});
    for (const ProcessResult* shown : {&help, &collectHelp, &harvestHelp}) {
        for (const char* foreign : {"Option Group", "不能同用:", "需要:", "Excludes", "Needs"}) {
            EXPECT_EQ(shown->out.find(foreign), std::string::npos) << foreign << "\n" << shown->out;
        }
    }
    EXPECT_NE(harvestHelp.out.find("（不能与 --overwrite 同时给出）"), std::string::npos)
        << harvestHelp.out;
    // The line breaks at both ends and the two leading spaces make this match a whole line of the
    // exit code list, not words inside a longer one.
    EXPECT_NE(
        harvestHelp.out.find("\n  6  没有一个宝贝成功（不写数据包；--out 处已有的文件保持原样）\n"),
        std::string::npos)
        << harvestHelp.out;
    EXPECT_EQ(harvestHelp.out.find("collect："), std::string::npos) << "no other command's codes";
    EXPECT_EQ(collectHelp.out.find("  6  "), std::string::npos) << "collect never exits 6";

    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // The messages are fragments and may stop early: the one for --pace ends before the upper
    // bound, so that limit can change without touching the table. The files named here are not
    // created by the test; the error expected is about the words, not about a missing list.
    const std::vector<Case> cases{
        {{}, "需要一个命令"},
        {{"harvest", "--out", "x.csv"}, "缺少必填选项 --list"},
        {{"collect", "--list", "l.txt", "--address", "a", "--bogus"},
         "未知选项 --bogus（见 --help）"},
        // A slip of the keys is named, with the word meant.
        {{"harvest", "--lsit", "l.txt", "--out", "x.csv"}, "未知选项 --lsit（是不是 --list？）"},
        {{"colect", "--list", "l.txt"}, "未知命令 colect（是不是 collect？）"},
        // Before a command: the program's own options and the commands, dashes or not.
        {{"--verison"}, "未知选项 --verison（是不是 --version？）"},
        {{"--colect", "--list", "l.txt"}, "未知选项 --colect（是不是 collect？）"},
        {{"hlep"}, "未知命令 hlep（是不是 --help？）"},
        {{"harvest", "--list", "l.txt", "--out", "x.csv", "--overwirte"},
         "未知选项 --overwirte（是不是 --overwrite？）"},
        {{"collect", "--list", "l.txt", "--adress=a"}, "未知选项 --adress（是不是 --address？）"},
        // An unquoted rule reaches the program as two words.
        {{"harvest", "--list", "l.txt", "--out", "x.csv", "--price", "乘", "1.2"},
         "--price 的值被分成了两个参数（乘 和 1.2）：请加引号，如 --price \"乘 1.2\""},
        {{"offer", "1", "--kind", "3"}, "--kind 的值 3 不在可选值"},
        {{"collect", "--list", "l.txt", "--address", "a", "--pace", "99999999"},
         "--pace 的值 99999999 不在 0 到"},
        {{"collect", "--list", "l.txt", "--address", "a", "--pages", "x"},
         "须为 FIRST-LAST 形式的两个页码"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = run(c.words);
        // One code covers the whole table, from a missing command to a value out of range.
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find("quobix-cli："), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // Each error also ends by pointing to --help, whether or not it could suggest a word.
        EXPECT_NE(result.err.find("加 --help 查看用法。"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace quobix::test
