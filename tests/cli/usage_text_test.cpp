// The command line's help and usage errors speak Chinese, like the Run log.

#include <string>
#include <vector>

#include "cli_test.h"

namespace quobix::test {
namespace {

class UsageTextTest : public CliTest {};

TEST_F(UsageTextTest, HelpAndUsageErrorsAreInChinese) {
    const ProcessResult help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // Help goes to standard output and the usage errors below go to standard error, so each check
    // searches its own stream.
    for (const char* text : {"用法:", "选项:", "命令:", "退出码", "显示本帮助并退出"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
    }
    const ProcessResult collectHelp = run({"collect", "--help"});
    EXPECT_NE(collectHelp.out.find("[以下选项须给出其中 1 个]"), std::string::npos)
        << collectHelp.out;

    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // One case for each kind of mistake: no command, a missing option, an unknown one, a value
    // outside the choices, a number out of range and a malformed page range. The --pace message is
    // cut off after "0 到", so the upper limit can change without breaking this test.
    const std::vector<Case> cases{
        {{}, "需要一个命令"},
        {{"harvest", "--out", "x.csv"}, "缺少必填选项 --list"},
        {{"collect", "--list", "l.txt", "--address", "a", "--bogus"}, "无法识别的参数：--bogus"},
        {{"offer", "1", "--kind", "3"}, "--kind 的值 3 不在可选值"},
        {{"collect", "--list", "l.txt", "--address", "a", "--pace", "99999999"},
         "--pace 的值 99999999 不在 0 到"},
        {{"collect", "--list", "l.txt", "--address", "a", "--pages", "x"},
         "须为 FIRST-LAST 形式的两个页码"},
    };
    // Whatever the mistake, the exit code is 2 and the error carries three parts: the program's
    // name with a full-width colon, the specific message and the pointer to --help. They are
    // searched for separately, so their order is not checked.
    for (const Case& c : cases) {
        const ProcessResult result = run(c.words);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_NE(result.err.find("quobix-cli："), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("加 --help 查看用法。"), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace quobix::test
