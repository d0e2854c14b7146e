// "生成数据包" and "更改": the checks, messages and preparations before the workers start.

#include <gtest/gtest.h>

#include "base/path_text.h"
#include "run_fixture.h"
#include "shell/desktop_folder.h"
#include "support/scoped_environment.h"
#include "text/encoding.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

using RunStartTest = RunTest;

TEST_F(RunStartTest, AnEmptyListIsRefused) {
    EXPECT_EQ(session().startRun(), StartResult::EmptyList);
    ASSERT_EQ(m_dialogs.messages.size(), 1U);
    EXPECT_EQ(m_dialogs.messages[0],
              (UserMessage{"请先粘贴待采集的宝贝链接在地址栏，并点添加到列表后，再点生成数据包！",
                           "提示"}));
    EXPECT_FALSE(session().running());
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(RunStartTest, DefaultPackageGoesToTheDesktopFolderNamedAfterTheKindButton) {
    serveOffers({"100001"});
    m_list.append(itemRows({"100001"}));
    session().state().setSavePath(std::string(kSavePathDefaultText));
    // The 商机助理 button is selected but not saved: the name follows the button, the rows
    // the saved kind.
    m_options.setPackageKindSelection(PackageKind::Alibaba);

    runToEnd();
    ASSERT_TRUE(session().lastFinishing().has_value());
    const std::string path = session().lastFinishing()->packagePath;

    const fs::path folder = m_dir / "desk" / pathOfUtf8("Tavrel生成数据包");
    const std::string prefix = utf8Of(folder / "aliS");
    ASSERT_EQ(path.size(), prefix.size() + 14) << path;
    EXPECT_TRUE(path.starts_with(prefix) && path.ends_with(".csv")) << path;
    EXPECT_EQ(path.find_first_not_of("0123456789", prefix.size()), prefix.size() + 10) << path;
    EXPECT_EQ(m_events.savePaths().at(1), path);
    // The offer has no picture: no picture folder beside the package.
    EXPECT_FALSE(fs::exists(folder / pathOfUtf8(path).stem())) << "the picture folder";
    EXPECT_EQ(m_dialogs.wizardOpenings, 1) << "the saved kind is still Taobao";
    EXPECT_EQ(packageRows(pathOfUtf8(path)).size(), 1U);
    EXPECT_EQ(session().state().savePath(), kSavePathDefaultText);
}

TEST_F(RunStartTest, TheLoginWindowOpensOncePerProgramRunAtTheLoginPage) {
    m_options.setLoginWindowOnce(false);
    m_hosts.set(HostKey::Detail, "");  // no page is fetched: every item fails at once
    m_list.append(itemRows({"100001"}));
    // The address box points at some other site, which shows that the login window takes its page
    // from the marketplace origin instead.
    session().state().loginAddress().set("https://elsewhere.example/offer/1.html");

    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));
    // A second start is what tests the once-only rule: the first run has set the flag, so this
    // one, with two rows, adds neither a message nor a window.
    m_list.append(itemRows({"100002"}));  // the failed row stays too
    ASSERT_EQ(session().startRun(), StartResult::Started);
    ASSERT_TRUE(session().waitUntilIdle(kHangGuard));

    ASSERT_EQ(m_dialogs.messages.size(), 1U);
    EXPECT_EQ(m_dialogs.messages[0].title, "注意：登陆才能匹配属性！不登陆采集无属性");
    EXPECT_EQ(m_dialogs.messages[0].text,
              "采集1688宝贝生成数据包时：\r\n请先登陆一下阿里网站，可用任意阿里或淘宝账号登陆\r\n"
              "点确定后弹出登陆窗口！");
    EXPECT_EQ(m_dialogs.loginWindows, std::vector<std::string>{m_market.origin() + "/"});
    EXPECT_TRUE(m_options.snapshot().loginWindowOnce);
}

TEST_F(RunStartTest, MoreThanAThousandRowsAreRefusedBeforeAnyRowIsRemoved) {
    // Five of the 1001 rows get an empty ID, at 0, 100, 200, 300 and 400. Removing them first
    // would leave 996 and let the run start, so the refusal shows that the limit is applied to the
    // full count.
    auto rows = itemRows(numberedIds(1001));
    for (std::size_t i = 0; i < 5; ++i) {
        rows[i * 100].id.clear();
    }
    m_list.append(rows);

    EXPECT_EQ(session().startRun(), StartResult::TooManyItems);

    EXPECT_EQ(
        m_dialogs.messages.back(),
        (UserMessage{"每次采集数量不超过1000个，如超过，请按帮助拆分为几次分别采集！", "提示"}));
    EXPECT_EQ(m_list.rowCount(), 1001U);
    EXPECT_FALSE(m_list.isLocked());
    EXPECT_EQ(m_dialogs.wizardOpenings, 0);
}

TEST_F(RunStartTest, AThousandRowsWithOneEmptyIdRunAsNineHundredNinetyNine) {
    m_hosts.set(HostKey::Detail, "");  // every item fails without a request
    // A full thousand is the largest list accepted, as the limit refuses only more than that. The
    // empty row goes afterwards, and the progress lines and totals then count 999.
    auto rows = itemRows(numberedIds(1000));
    rows[500].id.clear();
    m_list.append(rows);

    runToEnd();

    EXPECT_TRUE(hasMessage(m_log, "  去除空ID宝贝【实际宝贝数量为999  个宝贝】"));
    // Which of the five workers reports the first item depends on scheduling, so any thread number
    // from 1 to 5 passes.
    EXPECT_TRUE(hasMessage(m_log, " 线程：1 第：1/999 个宝贝 下载完成！") ||
                hasMessage(m_log, " 线程：2 第：1/999 个宝贝 下载完成！") ||
                hasMessage(m_log, " 线程：3 第：1/999 个宝贝 下载完成！") ||
                hasMessage(m_log, " 线程：4 第：1/999 个宝贝 下载完成！") ||
                hasMessage(m_log, " 线程：5 第：1/999 个宝贝 下载完成！"));
    EXPECT_EQ(counts(m_events.summaries().at(0)), (RunCounts{999, 0, 999}));
    EXPECT_EQ(m_list.rowCount(), 999U);
}

TEST_F(RunStartTest, CancellingTheWizardStartsNothing) {
    m_list.append(itemRows({"100001", ""}));
    m_dialogs.cancelWizard = true;

    EXPECT_EQ(session().startRun(), StartResult::WizardCancelled);

    EXPECT_FALSE(session().running());
    EXPECT_EQ(session().wizardOptions(), m_wizard) << "the last confirmed choices stay";
    EXPECT_EQ(m_list.rowCount(), 1U) << "the empty-ID row stays removed";
    EXPECT_FALSE(m_list.isLocked());
    EXPECT_TRUE(m_market.requests().empty());
}

TEST_F(RunStartTest, TheAlibabaKindShowsNoWizardAndWritesItsOwnFile) {
    ASSERT_NO_FATAL_FAILURE(useAlibabaKindFromSettings());
    serveOffers({"100001"});
    m_list.append(itemRows({"100001"}));

    runToEnd();

    EXPECT_EQ(m_dialogs.wizardOpenings, 0);
    const std::string bytes = fileBytes(m_package);
    // The file opens with the UTF-16LE byte order mark, which is cut off before decoding. The size
    // check has to be fatal because substr(2) throws on a string shorter than two bytes.
    ASSERT_GE(bytes.size(), 2U);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(utf16leToUtf8(bytes.substr(2)).find("宝贝100001"), std::string::npos);
}

TEST_F(RunStartTest, ChoosingThePackageFile) {
    struct Case {
        std::string chosen;
        std::string savePath;
        std::string directory;
        std::string pictureFolder;
        bool refused;
    };
    // Dots are treated in two ways: .csv is added only when the whole path has none, and the
    // picture folder name ends at the first dot of the file name, so my.pkg.csv gives my. A name
    // with nothing before its dot is refused; the save path becomes empty, yet the directory is
    // still set.
    const std::vector<Case> cases{
        {"/x/my.pkg.csv", "/x/my.pkg.csv", "/x/", "my", false},
        {"/x/name", "/x/name.csv", "/x/", "name", false},
        {"/x.d/name", "/x.d/name", "/x.d/", "name", false},  // the "." test looks at the path
        {"/x/.csv", "", "/x/", "", true},
    };
    for (const Case& c : cases) {
        m_dialogs.messages.clear();
        session().choosePackageFile(c.chosen);
        EXPECT_EQ(session().state().savePath(), c.savePath) << c.chosen;
        EXPECT_EQ(m_events.savePaths().back(), c.savePath) << c.chosen;
        EXPECT_EQ(session().state().packageTexts().outputDirectory, c.directory) << c.chosen;
        EXPECT_EQ(session().state().packageTexts().pictureFolderName, c.pictureFolder) << c.chosen;
        if (c.refused) {
            const std::vector<UserMessage> refusal{{"请检查文件名是否正确！", "提示"}};
            EXPECT_EQ(m_dialogs.messages, refusal);
        } else {
            EXPECT_TRUE(m_dialogs.messages.empty()) << c.chosen;
        }
    }
}

TEST_F(RunStartTest, AnEmptiedSavePathGetsTheDefaultPackage) {
    session().choosePackageFile("/x/.csv");  // refused: the box is now empty
    serveOffers({"100001"});
    m_list.append(itemRows({"100001"}));

    runToEnd();

    ASSERT_TRUE(session().lastFinishing().has_value());
    EXPECT_TRUE(session().lastFinishing()->written);
    EXPECT_EQ(pathOfUtf8(session().lastFinishing()->packagePath).parent_path(),
              m_dir / "desk" / pathOfUtf8("Tavrel生成数据包"));
}

TEST(RunStartPaths, DefaultPackagePathCarriesTheSecondTimeStamp) {
    const auto moment = std::chrono::system_clock::from_time_t(1501234567);
    const fs::path desktop("/home/u/Desktop");
    const fs::path taobao = pathOfUtf8(defaultPackagePath(desktop, PackageKind::Taobao, moment));
    const fs::path alibaba = pathOfUtf8(defaultPackagePath(desktop, PackageKind::Alibaba, moment));
    EXPECT_EQ(taobao.parent_path(), desktop / pathOfUtf8("Tavrel生成数据包"));
    const std::string name = utf8Of(taobao.filename());
    ASSERT_EQ(name.size(), 18U) << name;
    EXPECT_TRUE(name.starts_with("aliT") && name.ends_with(".csv")) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789", 4), 14U);
    EXPECT_EQ(utf8Of(alibaba.filename()).substr(0, 4), "aliS");
}

TEST(RunStartPaths, DesktopFolderFollowsXdgDesktopDir) {
    {
        const ScopedEnvironment desktop("XDG_DESKTOP_DIR", "/srv/desk");
        EXPECT_EQ(desktopFolder(), fs::path("/srv/desk"));
    }
    EXPECT_FALSE(desktopFolder().empty());
}

}  // namespace
}  // namespace quobix::test
