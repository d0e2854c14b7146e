// The Harvest run as the seller drives it: the run buttons of the collection tab over the
// fake marketplace, with every window answered through the scripted dialogs. The run's rules
// have their own suites; these check that the window applies them: the control table, the
// pause button's caption, the progress bar, the Summary window, "更改", the stop question
// and the program's end while a run goes.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/path_text.h"
#include "collect/item_list.h"
#include "collect/item_list_store.h"
#include "gui/address_bar.h"
#include "gui/brand_word_fetch.h"
#include "gui/collect_page.h"
#include "gui/dialog_provider.h"
#include "gui/generation_wizard.h"
#include "gui/harvest_controller.h"
#include "gui/item_list_model.h"
#include "gui/item_list_panel.h"
#include "gui/main_window.h"
#include "gui/run_log_view.h"
#include "gui/summary_window.h"
#include "gui_test_main.h"
#include "harvest/item/run_log_lines.h"
#include "harvest/page/detail_page.h"
#include "modal_windows.h"
#include "package/package_file.h"
#include "package/package_paths.h"
#include "scripted_dialogs.h"
#include "session/harvest_session.h"
#include "session/package_finishing.h"
#include "session/run_journal.h"
#include "session/summary_text.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "shell/wizard_options.h"
#include "support/fake_marketplace.h"
#include "support/offer_pages.h"
#include "support/small_disk.h"
#include "support/waiting.h"
#include "text/encoding.h"
#include "typing.h"

using namespace quobix;
using quobix::test::FakeMarketplace;
using quobix::test::FakeResponse;
using quobix::test::Gate;
using quobix::test::kHangGuardMs;
using quobix::test::offerPage;
using quobix::test::RecordedRequest;
using quobix::test::ScriptedDialogs;

namespace {

std::vector<ItemRow> itemRows(const std::vector<std::string>& ids) {
    std::vector<ItemRow> rows;
    for (const std::string& id : ids) {
        rows.push_back({"宝贝" + id, "", "https://detail.1688.com/offer/" + id + ".html", id});
    }
    return rows;
}

// The data rows of a Taobao package file (UTF-8, the three header lines dropped).
QStringList packageRows(const QString& file) {
    std::ifstream in(std::filesystem::path(file.toStdString()), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    QStringList lines =
        QString::fromStdString(gbkToUtf8(bytes.str())).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines.mid(3);
}

// The form names of the controls of the run's table, in the table's order.
const char* const kFormNames[] = {"开始",        "暂停按钮",    "停止按钮",
                                  "添加到列表",  "添加到列表1", "添加到列表2",
                                  "超级列表框1", "按钮6",       "按钮7"};

// Receives the addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

class HarvestRunGuiTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FakeMarketplace> m_market;
    Hosts m_hosts;
    std::unique_ptr<Options> m_options;
    std::unique_ptr<ItemList> m_list;
    std::unique_ptr<SettingsFile> m_settings;
    ScriptedDialogs m_dialogs;
    std::vector<std::shared_ptr<Gate>> m_gates;
    int m_exits = 0;
    std::unique_ptr<MainWindow> m_window;

    CollectPage& page() { return *m_window->collectPage(); }
    Harvests& session() { return m_window->harvest().session(); }
    QString path(const QString& name) { return m_dir.filePath(name); }

    void serveOffer(const std::string& id, const std::string& title) {
        FakeResponse response;
        response.body = offerPage(title);
        m_market->serve("/offer/" + id + ".html", response);
    }

    // The priced SKU fixture as `id`'s page, held back until `gate` opens when given.
    void serveSkuOffer(const std::string& id, std::shared_ptr<Gate> gate = nullptr) {
        m_market->serve("/offer/" + id + ".html",
                        [gate, body = quobix::test::readFixture("detail/taobao_sku.html")](
                            const RecordedRequest&) {
                            if (gate) {
                                gate->wait();
                            }
                            FakeResponse response;
                            response.body = body;
                            return response;
                        });
    }

    std::shared_ptr<Gate> serveGated(const std::vector<std::string>& ids) {
        auto gate = std::make_shared<Gate>();
        m_gates.push_back(gate);
        for (const std::string& id : ids) {
            m_market->serve("/offer/" + id + ".html", [gate, id](const RecordedRequest&) {
                gate->wait();
                FakeResponse response;
                response.body = offerPage("宝贝" + id);
                return response;
            });
        }
        return gate;
    }

    // The wizard of the next run start: `prepare` fills it in, then "确认".
    void confirmNextWizard(std::function<void(GenerationWizard&)> prepare = {}) {
        m_dialogs.dialogHandlers.enqueue([prepare](QDialog& dialog) {
            auto* wizard = qobject_cast<GenerationWizard*>(&dialog);
            QVERIFY(wizard != nullptr);
            if (prepare) {
                prepare(*wizard);
            }
            wizard->confirmButton()->click();
        });
    }

    void choosePackage(const QString& file) {
        m_dialogs.saveAnswers.enqueue(file);
        page().changePathButton()->click();
    }

    // For runs that stay Running until the test releases them.
    void startRun() {
        page().startButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(page().runPhase(), RunPhase::Running, kHangGuardMs);
    }

    // For runs that may be over before the window has shown them Running.
    void runToEnd() {
        page().startButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(session().lastFinishing().has_value() && !session().running(),
                                 kHangGuardMs);
        waitForIdle();
    }

    void waitForIdle() {
        QTRY_COMPARE_WITH_TIMEOUT(page().runPhase(), RunPhase::Idle, kHangGuardMs);
        QVERIFY(!session().running());
    }

    // The list as the window shows it: the text of row `row` in column `column`.
    QString shownCell(int row, int column) {
        return page().itemList()->view()->model()->index(row, column).data().toString();
    }

    QString shownState(int row) { return shownCell(row, ItemListModel::kStateColumn); }

    void controlsFollowTheTable(RunPhase phase) {
        std::size_t at = 0;
        for (const RunControlState& state : kRunControlStates) {
            QWidget* control = page().runControl(state.control);
            QCOMPARE(control->objectName(), QString::fromUtf8(kFormNames[at++]));
            QVERIFY2(control->isEnabled() == state.enabled(phase),
                     qPrintable(control->objectName()));
        }
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_market = std::make_unique<FakeMarketplace>();
        m_hosts = Hosts();
        m_hosts.set(HostKey::Detail, m_market->origin());
        m_hosts.set(HostKey::Security, "sec.1688.com");
        m_hosts.set(HostKey::Login, m_market->origin());
        m_hosts.set(HostKey::MakerData, m_market->origin());
        for (const HostKey key :
             {HostKey::CategorySearch, HostKey::Props, HostKey::Archive, HostKey::Secondary}) {
            m_hosts.set(key, m_market->origin());
        }
        m_options = std::make_unique<Options>();
        // The login window at the first run has its own suite.
        m_options->setLoginWindowOnce(true);
        m_list = std::make_unique<ItemList>();
        m_settings = std::make_unique<SettingsFile>(
            std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        m_dialogs = ScriptedDialogs();
        m_exits = 0;
        openWindow();
    }

    // The program's start: the main window over the test's options folder and desktop.
    void openWindow() {
        m_window = std::make_unique<MainWindow>(
            MainWindowContext{.options = *m_options,
                              .itemList = *m_list,
                              .settings = *m_settings,
                              .dialogs = m_dialogs,
                              .hosts = m_hosts,
                              .optionsDir = m_dir.path().toStdString(),
                              .webPanes = createPlainPane,
                              .trayAvailable = [] { return true; },
                              .desktop = path(QStringLiteral("desk")).toStdString()});
        m_window->setExitHandler([this] { ++m_exits; });
        m_window->tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Collect));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // The program ends (or dies) and starts again with a fresh Item list: what it shows then
    // came from the options folder.
    void restart() {
        m_window.reset();
        m_list = std::make_unique<ItemList>();
        openWindow();
    }

    std::vector<std::string> listIds() const {
        std::vector<std::string> ids;
        for (const ItemRow& row : m_list->rows()) {
            ids.push_back(row.id);
        }
        return ids;
    }

    void cleanup() {
        for (const auto& gate : m_gates) {
            gate->open();
        }
        m_gates.clear();
        // The Brand-word list's fetch ends with the window, before the marketplace it talks to.
        m_window.reset();
        m_market.reset();
        m_list.reset();
        m_options.reset();
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void controlsFollowTheRunTableAndTheSummaryShowsTheCounts() {
        controlsFollowTheTable(RunPhase::Idle);
        QVERIFY(page().progressBar()->isHidden());

        serveOffer("100001", "宝贝100001");
        serveOffer("100002", "宝贝100002");
        auto gate = serveGated({"100003"});
        // 100004 is not served: no page, no title, a failure.
        m_list->append(itemRows({"100001", "100002", "100003", "100004"}));
        const QString package = path(QStringLiteral("out/pkg.csv"));
        choosePackage(package);
        confirmNextWizard();

        startRun();
        controlsFollowTheTable(RunPhase::Running);
        QVERIFY(m_list->isLocked());
        QCOMPARE(page().pauseButton()->text(), QStringLiteral("暂停"));
        QVERIFY(page().progressBar()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(page().progressBar()->value(), 3, kHangGuardMs);
        QCOMPARE(page().progressBar()->maximum(), 4);
        QCOMPARE(page().progressBar()->text(), QStringLiteral("3/4"));
        // Beside the bar: the figures and the time left at the pace so far.
        QTRY_VERIFY_WITH_TIMEOUT(page().progressText()->text().startsWith(
                                     QStringLiteral("已完成 3/4，失败 1，剩余 1，预计还需 ")),
                                 kHangGuardMs);
        QVERIFY(page().progressText()->isVisible());
        const QModelIndex gatedState =
            page().itemList()->model()->index(2, ItemListModel::kStateColumn);
        QCOMPARE(gatedState.data().toString(), QStringLiteral("下载中"));

        // QUOBIX_SHOTS=DIR keeps a picture of the window in the middle of a run.
        const QString shots = qEnvironmentVariable("QUOBIX_SHOTS");
        if (!shots.isEmpty()) {
            QVERIFY(QDir().mkpath(shots));
            QVERIFY(m_window->grab().save(shots + QStringLiteral("/run-in-progress.png")));
        }

        // The pause button's caption is its state, while the controls stay as they are; the
        // figures and the row at work say the run is paused.
        page().pauseButton()->click();
        QTRY_COMPARE(page().pauseButton()->text(), QStringLiteral("继续"));
        controlsFollowTheTable(RunPhase::Running);
        QTRY_COMPARE(page().progressText()->text(),
                     QStringLiteral("已完成 3/4，失败 1，剩余 1，已暂停"));
        QCOMPARE(gatedState.data().toString(), QStringLiteral("已暂停"));
        QCOMPARE(gatedState.data(Qt::ToolTipRole).toString(), QStringLiteral("已暂停"));
        if (!shots.isEmpty()) {
            QVERIFY(m_window->grab().save(shots + QStringLiteral("/run-paused.png")));
        }
        page().pauseButton()->click();
        QTRY_COMPARE(page().pauseButton()->text(), QStringLiteral("暂停"));
        QTRY_COMPARE(gatedState.data().toString(), QStringLiteral("下载中"));

        // The seller scrolls the log up: it stays there while the run goes, and follows
        // the newest lines again at the run's end.
        RunLogView* log = page().runLog();
        log->flush();
        QTRY_VERIFY(log->verticalScrollBar()->maximum() > 0);
        log->verticalScrollBar()->setValue(0);
        QVERIFY(!log->followsNewLines());

        gate->open();
        waitForIdle();
        QVERIFY(log->followsNewLines());
        QTRY_COMPARE(log->verticalScrollBar()->value(), log->verticalScrollBar()->maximum());
        controlsFollowTheTable(RunPhase::Idle);
        QVERIFY(page().progressBar()->isHidden());
        QCOMPARE(packageRows(package).size(), 3);
        QCOMPARE(m_list->rowCount(), std::size_t(1));
        QCOMPARE(m_list->cell(0, ItemColumn::Id), std::string("100004"));

        QTRY_VERIFY(m_window->harvest().summaryWindow() != nullptr);
        SummaryWindow* summary = m_window->harvest().summaryWindow();
        QVERIFY(summary->isVisible());
        QVERIFY(!summary->isModal());
        QCOMPARE(summary->windowTitle(), QStringLiteral("复制完成！"));
        QCOMPARE(summary->text()->text(),
                 QStringLiteral("复制已经完成：\n下载总数： 4\n成功下载： 3\n下载失败： 1\n"
                                "不完整： 3"));
        // Centred on the main window, with the failed item, its name and why.
        QCOMPARE(summary->frameGeometry().center(), m_window->frameGeometry().center());
        QTreeWidget* failed = summary->failedList();
        QVERIFY(failed != nullptr);
        QCOMPARE(failed->topLevelItemCount(), 1);
        QCOMPARE(failed->topLevelItem(0)->text(0), QStringLiteral("100004"));
        QCOMPARE(failed->topLevelItem(0)->text(1), QStringLiteral("宝贝100004"));
        QVERIFY(!failed->topLevelItem(0)->text(2).isEmpty());
        // Beside them the items packaged incomplete, each with what it lacks.
        QTreeWidget* incomplete = summary->incompleteList();
        QVERIFY(incomplete != nullptr);
        QCOMPARE(incomplete->topLevelItemCount(), 3);
        QStringList incompleteIds;
        for (int row = 0; row < 3; ++row) {
            incompleteIds << incomplete->topLevelItem(row)->text(0);
            QCOMPARE(incomplete->topLevelItem(row)->text(2), QStringLiteral("价格、主图、类目"));
        }
        incompleteIds.sort();
        QCOMPARE(incompleteIds, QStringList({QStringLiteral("100001"), QStringLiteral("100002"),
                                             QStringLiteral("100003")}));
        QVERIFY(quobix::test::textsFit(summary));
        if (!shots.isEmpty()) {
            QVERIFY(summary->grab().save(shots + QStringLiteral("/summary-incomplete.png")));
        }
        // The box keeps where the package went; the next run still gets a file of its own.
        QCOMPARE(page().savePathBox()->text(), package);
        QVERIFY(session().state().savePathIsDefault());
        QVERIFY(summary->packageLabel()->text().endsWith(package));

        // The buttons open the package and its folder with the desktop's programs.
        UrlCatcher opened;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
        summary->openPackageButton()->click();
        summary->openFolderButton()->click();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(opened.urls, QList<QUrl>({QUrl::fromLocalFile(package),
                                           QUrl::fromLocalFile(path(QStringLiteral("out")))}));
        QVERIFY(m_dialogs.messages.isEmpty());

        // No program for them: the seller is told, with the path to open by hand.
        summary->setUrlOpener([](const QUrl&) { return false; });
        summary->openFolderButton()->click();
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(m_dialogs.messages.first().text.contains(
            QDir::toNativeSeparators(path(QStringLiteral("out")))));
    }

    void changeChoosesThePackageFile() {
        QLineEdit* box = page().savePathBox();
        page().changePathButton()->click();  // cancelled: nothing changes
        QCOMPARE(m_dialogs.unscriptedFileDialogs, 1);
        // The run asks about a package already there; choosing its path asks nothing.
        QCOMPARE(m_dialogs.laterSaveDialogs, 1);
        QVERIFY(makeFileDialog(nullptr, QFileDialog::AcceptSave, {}, {}, ReplaceQuestion::Later)
                    ->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(!makeFileDialog(nullptr, QFileDialog::AcceptSave, {}, {})
                     ->testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(m_dialogs.lastFilter, QStringLiteral("逗号分隔符文件(*.csv)"));
        QCOMPARE(m_dialogs.lastSuffix, QStringLiteral("csv"));
        QCOMPARE(box->text(),
                 QStringLiteral("点‘更改’可设置数据包保存位置，如不设置，默认保存在桌面！"));

        choosePackage(QStringLiteral("/x/name"));
        QTRY_COMPARE(box->text(), QStringLiteral("/x/name.csv"));
        QVERIFY(m_dialogs.messages.isEmpty());

        choosePackage(QStringLiteral("/x/.csv"));
        QCOMPARE(m_dialogs.messages,
                 QList<quobix::test::ShownMessage>(
                     {{QStringLiteral("提示"), QStringLiteral("请检查文件名是否正确！")}}));
        QTRY_COMPARE(box->text(), QString());

        // A path typed into the box by hand is where the package goes.
        const QString typed = path(QStringLiteral("typed/by hand.csv"));
        quobix::test::typeText(box, typed);
        QCOMPARE(session().state().savePath(), typed.toStdString());
        serveOffer("100009", "宝贝100009");
        m_list->append(itemRows({"100009"}));
        confirmNextWizard();
        runToEnd();
        QCOMPARE(packageRows(typed).size(), 1);
    }

    // A reason longer than the summary's column is read whole, on more lines.
    void theSummaryShowsALongReasonWhole() {
        RunSummary figures;
        figures.total = 2;
        figures.failures = 2;
        figures.failed = {
            {"100001",
             "详情页没有下载成功（Failed to connect to detail.1688.com port 443 after "
             "21004 ms: Connection refused）",
             "宝贝100001"},
            {"100002", "详情页上没有宝贝标题", "宝贝100002"}};
        SummaryWindow summary(figures, m_dialogs, m_window.get());
        summary.showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(&summary));
        QTreeWidget* failed = summary.failedList();
        const QModelIndex first = failed->model()->index(0, 2);
        QTRY_VERIFY(quobix::test::cellShownWhole(failed, first));
        QVERIFY(failed->visualRect(first).height() >
                failed->visualRect(failed->model()->index(1, 2)).height());
    }

    void aRunWithoutOneSuccessSaysNoPackageWasWritten() {
        m_list->append(itemRows({"100008", "100009"}));  // not served: both fail
        const QString package = path(QStringLiteral("pkg.csv"));
        choosePackage(package);
        confirmNextWizard();
        runToEnd();

        QVERIFY(!QFile::exists(package));
        const QString log = page().runLog()->toPlainText();
        QVERIFY(log.contains(QString::fromUtf8(kNothingHarvestedLog)));
        QVERIFY(!log.contains(QStringLiteral("文件写成功！")));
        QTRY_VERIFY(m_window->harvest().summaryWindow() != nullptr);
        SummaryWindow* summary = m_window->harvest().summaryWindow();
        QCOMPARE(summary->packageLabel()->text(), QString::fromUtf8(kSummaryNoPackage));
        QCOMPARE(m_list->rowCount(), std::size_t(2));
    }

    void stopWithYesPackagesWhatIsDone() {
        page().takeOverAddButton();
        serveOffer("100001", "宝贝100001");
        serveOffer("100002", "宝贝100002");
        serveGated({"100003", "100004", "100005"});
        m_list->append(itemRows({"100001", "100002", "100003", "100004", "100005"}));
        const QString package = path(QStringLiteral("pkg.csv"));
        choosePackage(package);
        confirmNextWizard();
        startRun();
        QTRY_COMPARE_WITH_TIMEOUT(page().progressBar()->value(), 2, kHangGuardMs);

        m_dialogs.questionAnswers.enqueue(QMessageBox::Yes);
        page().stopButton()->click();
        QCOMPARE(m_dialogs.questions,
                 QList<quobix::test::ShownMessage>(
                     {{QStringLiteral("是否将已完成的宝贝生成数据包！"),
                       QStringLiteral("点< 是 >---中止并将已完成的宝贝生成数据包！\r\n\r\n"
                                      "点< 否 >---直接中止！\r\n\r\n"
                                      "点<取消>---不中止返回继续处理！")}}));
        waitForIdle();

        QCOMPARE(packageRows(package).size(), 2);
        QCOMPARE(m_list->rowCount(), std::size_t(3));
        QTRY_VERIFY(m_window->harvest().summaryWindow() != nullptr);
        QCOMPARE(m_window->harvest().summaryWindow()->text()->text(),
                 QStringLiteral("复制已经停止：\n下载总数： 5\n成功下载： 2\n下载失败： 0\n"
                                "未处理： 3（留在列表中）\n不完整： 2"));
        QCOMPARE(m_window->harvest().summaryWindow()->windowTitle(),
                 QStringLiteral("复制已停止！"));
        QVERIFY(quobix::test::textsFit(m_window->harvest().summaryWindow()));
        if (const QString shots = qEnvironmentVariable("QUOBIX_SHOTS"); !shots.isEmpty()) {
            QVERIFY(QDir().mkpath(shots));
            QVERIFY(m_window->harvest().summaryWindow()->grab().save(
                shots + QStringLiteral("/summary-stopped.png")));
        }
        controlsFollowTheTable(RunPhase::Idle);
    }

    // A disk that fills at the first picture: no item succeeds, and the summary says that
    // the disk is full rather than only that nothing was copied.
    void aFullDiskBeforeAnySuccessIsNamedInTheSummary() {
        quobix::test::SmallDisk disk(16 * 1024);
        if (!disk.mounted()) {
            QSKIP(disk.whyNot().c_str());
        }
        const std::vector<std::string> ids{"100001", "100002"};
        for (const std::string& id : ids) {
            quobix::test::PicturedOffer offer;
            offer.title = "宝贝" + id;
            const std::string picture = "/pic/" + id + ".jpg";
            FakeResponse bytes;
            bytes.contentType = "image/jpeg";
            bytes.body = quobix::test::fakeJpeg(picture, 40 * 1024);
            m_market->serve(picture, bytes);
            offer.mainPictures.push_back(m_market->origin() + picture);
            FakeResponse response;
            response.body = quobix::test::picturedOfferPage(offer);
            m_market->serve("/offer/" + id + ".html", response);
        }
        m_list->append(itemRows(ids));
        choosePackage(QString::fromStdString((disk.path() / "pkg.csv").string()));
        confirmNextWizard();

        runToEnd();

        QTRY_VERIFY(m_window->harvest().summaryWindow() != nullptr);
        const QString text = m_window->harvest().summaryWindow()->text()->text();
        QVERIFY2(text.contains(QStringLiteral("成功下载： 0")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("生成提前停止：磁盘空间不足")), qPrintable(text));
        QCOMPARE(listIds(), ids);
    }

    // Enter on the question about a package already there appends to one of the run's kind
    // and keeps one of the other kind: never does a slip of the key replace a package.
    void theExistingPackageQuestionDefaultsToAppendOrCancel() {
        const QString package = path(QStringLiteral("pkg.csv"));
        const QStringList answers{QStringLiteral("覆盖"), QStringLiteral("追加"),
                                  QStringLiteral("取消")};
        const struct {
            PackageKind kind;
            QString expected;
        } cases[]{{PackageKind::Taobao, QStringLiteral("追加")},
                  {PackageKind::Alibaba, QStringLiteral("取消")}};
        for (const auto& c : cases) {
            std::ofstream(package.toStdString(), std::ios::binary | std::ios::trunc)
                << renderPackage({}, c.kind);
            m_list->append(itemRows({"100001"}));
            choosePackage(package);
            m_dialogs.choiceButtons.clear();
            m_dialogs.choiceDefaults.clear();
            page().startButton()->click();  // no answer: the box is closed, nothing starts
            QCOMPARE(m_dialogs.choiceButtons, QList<QStringList>{answers});
            QCOMPARE(answers.at(m_dialogs.choiceDefaults.first()), c.expected);
            QCOMPARE(page().runPhase(), RunPhase::Idle);
        }

        // The real box makes the default the button Enter presses.
        QtDialogProvider qtDialogs;
        QString shownDefault;
        quobix::test::lookAtNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box != nullptr && box->defaultButton() != nullptr);
            shownDefault = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(qtDialogs.choose(m_window.get(), QStringLiteral("提示"), QStringLiteral("?"),
                                  answers, 1),
                 1);
        QCOMPARE(shownDefault, QStringLiteral("追加"));
    }

    // The real message box: its buttons read as the question's text names them.
    void stopQuestionButtonsAreTheOnesItsTextNames() {
        auto gate = serveGated({"100001"});
        m_list->append(itemRows({"100001"}));
        choosePackage(path(QStringLiteral("pkg.csv")));
        confirmNextWizard();
        startRun();

        QtDialogProvider qtDialogs;
        m_dialogs.questionsTo = &qtDialogs;
        QString title;
        QStringList buttons;
        quobix::test::lookAtNextModal([&](QWidget* modal) {
            title = modal->windowTitle();
            buttons = quobix::test::buttonTexts(modal);
            for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
                if (button->text() == QStringLiteral("取消")) {
                    button->click();
                }
            }
        });
        page().stopButton()->click();
        QCOMPARE(title, QStringLiteral("是否将已完成的宝贝生成数据包！"));
        // With their access keys, as the system's own message boxes show them: 是(Y), 否(N).
        QCOMPARE(buttons, QStringList({"是(&Y)", "否(&N)", "取消"}));
        // "取消" goes on with the run.
        QCOMPARE(page().runPhase(), RunPhase::Running);
        gate->open();
        waitForIdle();
    }

    // The run ends while the stop question is open: the real question box closes itself, and
    // the package and summary are those of a finished run.
    void stopQuestionClosesItselfWhenTheRunEnds() {
        serveOffer("100001", "宝贝100001");
        auto gate = serveGated({"100002"});
        m_list->append(itemRows({"100001", "100002"}));
        const QString package = path(QStringLiteral("pkg.csv"));
        choosePackage(package);
        confirmNextWizard();
        startRun();
        QTRY_COMPARE_WITH_TIMEOUT(page().progressBar()->value(), 1, kHangGuardMs);

        QtDialogProvider qtDialogs;
        m_dialogs.questionsTo = &qtDialogs;
        bool shown = false;
        bool forced = false;
        quobix::test::lookAtNextModal(
            [&](QWidget* modal) {
                shown = true;
                // Should the box stay, the test closes it and fails rather than hang.
                QTimer::singleShot(kHangGuardMs, modal, [&forced, modal] {
                    forced = true;
                    modal->close();
                });
                gate->open();
            },
            kHangGuardMs, /*keepOpen=*/true);
        QCOMPARE(session().stopClicked(), StopAnswer::RunEnded);
        QVERIFY(shown);
        QVERIFY(!forced);
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        waitForIdle();
        QCOMPARE(packageRows(package).size(), 2);
        QCOMPARE(m_list->rowCount(), std::size_t(0));
        QTRY_VERIFY(m_window->harvest().summaryWindow() != nullptr);
        QCOMPARE(
            m_window->harvest().summaryWindow()->text()->text(),
            QStringLiteral("复制已经完成：\n下载总数： 2\n成功下载： 2\n下载失败： 0\n不完整： 2"));
        QTRY_VERIFY(
            page().runLog()->toPlainText().contains(QString::fromUtf8(kStopQuestionWithdrawnLog)));
        QVERIFY(page().runLog()->toPlainText().contains(QStringLiteral("正在写文件...")));
    }

    // An answer that comes after the run has ended acts on nothing: "否" does not drop the
    // package the run has written.
    void anAnswerAfterTheRunEndedActsOnNothing() {
        auto gate = serveGated({"100001"});
        m_list->append(itemRows({"100001"}));
        const QString package = path(QStringLiteral("pkg.csv"));
        choosePackage(package);
        confirmNextWizard();
        startRun();

        m_dialogs.whileQuestionOpen = [&] {
            gate->open();
            QVERIFY(session().waitUntilIdle(std::chrono::milliseconds(kHangGuardMs)));
        };
        m_dialogs.questionAnswers.enqueue(QMessageBox::No);
        page().stopButton()->click();
        QCOMPARE(m_dialogs.questions.size(), 1);
        waitForIdle();
        QCOMPARE(packageRows(package).size(), 1);
        QCOMPARE(m_list->rowCount(), std::size_t(0));
        QTRY_VERIFY(
            page().runLog()->toPlainText().contains(QString::fromUtf8(kStopQuestionWithdrawnLog)));
    }

    void securityCheckShowsContinueAndPointsTheLoginButtonAtTheItem() {
        FakeResponse check;
        check.body = quobix::test::readFixture("detail/security_check.html");
        m_market->serve("/offer/100001.html", check);
        m_list->append(itemRows({"100001"}));
        confirmNextWizard();
        startRun();

        QTRY_COMPARE_WITH_TIMEOUT(page().pauseButton()->text(), QStringLiteral("继续"),
                                  kHangGuardMs);
        QVERIFY(page().pauseButton()->isEnabled());
        QCOMPARE(m_window->loginAddress().stored(), detailPageAddress("100001", m_hosts));
        QCOMPARE(page().runPhase(), RunPhase::Running);

        page().pauseButton()->click();
        waitForIdle();
        QCOMPARE(page().pauseButton()->text(), QStringLiteral("暂停"));
        QCOMPARE(m_list->rowCount(), std::size_t(1));  // the checked item stays
    }

    void exitWhileARunGoesAsksTheStopQuestionFirst() {
        serveGated({"100001"});
        m_list->append(itemRows({"100001"}));
        const QString package = path(QStringLiteral("pkg.csv"));
        choosePackage(package);
        confirmNextWizard();
        startRun();

        // "取消": neither the run nor the program ends.
        m_dialogs.exitAnswers.enqueue(true);
        m_dialogs.questionAnswers.enqueue(QMessageBox::Cancel);
        m_window->requestExit();
        QCOMPARE(m_dialogs.questions.size(), 1);
        QCOMPARE(m_exits, 0);
        QVERIFY(session().running());

        // "否": the run ends without a package before the program does.
        m_dialogs.exitAnswers.enqueue(true);
        m_dialogs.questionAnswers.enqueue(QMessageBox::No);
        m_window->requestExit();
        QCOMPARE(m_exits, 1);
        QVERIFY(!session().running());
        QVERIFY(!QFile::exists(package));
        QCOMPARE(m_list->rowCount(), std::size_t(1));
    }

    void brandWordsFetchedAtStartCleanTheTitles() {
        FakeResponse words;
        words.body = quobix::test::toGbk("x耐克,");
        m_market->serve("/move/pinpaici.php", words);
        m_window->fetchBrandWords();
        QSignalSpy arrived(m_window->brandWordFetch(), &BrandWordFetch::delivered);
        QVERIFY(arrived.wait(kHangGuardMs));
        QCOMPARE(arrived.first().first().toULongLong(), qulonglong(1));

        serveOffer("100001", "耐克跑步鞋");
        m_list->append(itemRows({"100001"}));
        const QString package = path(QStringLiteral("pkg.csv"));
        choosePackage(package);
        confirmNextWizard(
            [](GenerationWizard& wizard) { wizard.removeBrandWords()->setChecked(true); });
        runToEnd();

        const QStringList rows = packageRows(package);
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().contains(QStringLiteral("跑步鞋")), qPrintable(rows.first()));
        QVERIFY2(!rows.first().contains(QStringLiteral("耐克")), qPrintable(rows.first()));
    }

    // The Collection mode and the package path chosen with "更改" come back at the next
    // start, from the settings file.
    void theModeAndThePackagePathComeBackAfterARestart() {
        const QString package = path(QStringLiteral("kept/pkg.csv"));
        m_window->toolbarAction(Glyph::Shop)->trigger();
        choosePackage(package);
        restart();
        QCOMPARE(m_window->addressBar().entry().mode(), CollectionMode::Shop);
        QCOMPARE(page().savePathBox()->text(), package);
        QCOMPARE(session().state().savePath(), package.toStdString());
    }

    void theItemListSurvivesARestartAndClearingEmptiesIt() {
        m_list->append(itemRows({"100001", "100002"}));
        m_list->append(itemRows({"100003"}));
        restart();
        QCOMPARE(listIds(), (std::vector<std::string>{"100001", "100002", "100003"}));

        m_dialogs.questionAnswers.enqueue(QMessageBox::Yes);
        page().itemList()->clearButton()->click();
        QCOMPARE(m_list->rowCount(), std::size_t(0));
        restart();
        QCOMPARE(m_list->rowCount(), std::size_t(0));
    }

    // "状态" through a run: a row reads 下载中 while a worker has its item, then 成功, 不完整
    // with what its row lacks, or 失败 with the reason of the item's failure line in the Run
    // log; the whole text shows on hover. The failed rows stay after the
    // run, red and with their reasons; a row collected afterwards waits.
    void theStateColumnFollowsTheRun() {
        serveOffer("100001", "宝贝100001");
        // 100002 is not served: the marketplace answers 404.
        serveOffer("100003", "");  // a page without a title
        auto gate = serveGated({"100004"});
        m_list->append(itemRows({"100001", "100002", "100003", "100004"}));
        choosePackage(path(QStringLiteral("pkg.csv")));
        confirmNextWizard();
        startRun();

        QTRY_COMPARE_WITH_TIMEOUT(page().progressBar()->value(), 3, kHangGuardMs);
        QTRY_COMPARE(shownState(3), QStringLiteral("下载中"));
        // The fake offer page has no price, picture or category: packaged, but incomplete.
        QCOMPARE(shownState(0), QStringLiteral("不完整：缺少价格、主图、类目"));
        QCOMPARE(page()
                     .itemList()
                     ->view()
                     ->model()
                     ->index(0, ItemListModel::kStateColumn)
                     .data(Qt::ToolTipRole)
                     .toString(),
                 QStringLiteral("不完整：缺少价格、主图、类目"));
        const QString notFound = shownState(1);
        const QString noTitle = shownState(2);
        QCOMPARE(noTitle, QStringLiteral("失败：") +
                              QString::fromUtf8(kFailedNoTitle.data(), kFailedNoTitle.size()));
        QVERIFY2(notFound.startsWith(QStringLiteral("失败：")) && notFound.size() > 3,
                 qPrintable(notFound));
        // The two failure lines may reach the log in different batches.
        QTRY_VERIFY_WITH_TIMEOUT(page().runLog()->toPlainText().contains(notFound.mid(3)),
                                 kHangGuardMs);
        QTRY_VERIFY_WITH_TIMEOUT(page().runLog()->toPlainText().contains(noTitle.mid(3)),
                                 kHangGuardMs);

        gate->open();
        waitForIdle();
        QCOMPARE(listIds(), (std::vector<std::string>{"100002", "100003"}));
        QCOMPARE(shownState(0), notFound);
        QCOMPARE(shownState(1), noTitle);
        QCOMPARE(page()
                     .itemList()
                     ->view()
                     ->model()
                     ->index(0, 0)
                     .data(Qt::ForegroundRole)
                     .value<QBrush>()
                     .color(),
                 QColor(0xc0, 0x10, 0x10));
        m_list->append(itemRows({"100005"}));
        QTRY_COMPARE(shownState(2), QStringLiteral("待下载"));

        // "只显示失败" keeps the two failed rows; the next run starts every row afresh.
        page().itemList()->failedOnlyBox()->setChecked(true);
        QCOMPARE(page().itemList()->view()->model()->rowCount(), 2);
        QCOMPARE(shownCell(1, static_cast<int>(ItemColumn::Id)), QStringLiteral("100003"));
        page().itemList()->failedOnlyBox()->setChecked(false);
        auto second = serveGated({"100002", "100003", "100005"});
        confirmNextWizard();
        startRun();
        QTRY_COMPARE(shownState(0), QStringLiteral("下载中"));
        QTRY_COMPARE(shownState(2), QStringLiteral("下载中"));
        second->open();
        waitForIdle();
        QCOMPARE(m_list->rowCount(), std::size_t(0));
    }

    // A long list stays readable during a run: the grid scrolls to its end and selects rows
    // for reading, while 删除, 清空, the Delete key and 撤销 change nothing. A stop puts the
    // items the workers held back to 待下载.
    void theGridScrollsDuringARunWhileTheListCommandsStayOff() {
        std::vector<std::string> ids;
        for (int i = 0; i < 300; ++i) {
            ids.push_back(std::to_string(200001 + i));
        }
        serveGated(ids);
        m_list->append(itemRows(ids));
        m_list->append(itemRows({"999999"}));
        ItemListPanel* panel = page().itemList();
        panel->view()->selectionModel()->select(
            panel->view()->model()->index(300, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        panel->deleteButton()->click();  // something "撤销" could take back before the run
        QVERIFY(panel->undoAction()->isEnabled());
        confirmNextWizard();
        startRun();
        QTRY_COMPARE(shownState(4), QStringLiteral("下载中"));

        QTreeView* view = panel->view();
        QVERIFY(view->isEnabled());
        QVERIFY(!panel->deleteButton()->isEnabled());
        QVERIFY(!panel->clearButton()->isEnabled());
        QVERIFY(!panel->importButton()->isEnabled());
        QVERIFY(!panel->undoAction()->isEnabled());
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), 0);
        // A click selects a row to read; the End key goes down to the last one.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(2, 0)).center());
        QCOMPARE(m_list->selectedRows(), std::vector<std::size_t>({2}));
        QTest::keyClick(view, Qt::Key_End);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(view->currentIndex().row(), 299);
        QCOMPARE(m_list->selectedRows(), std::vector<std::size_t>({299}));
        QTest::keyClick(view, Qt::Key_Delete);
        panel->deleteButton()->click();
        panel->clearButton()->click();
        panel->undoAction()->trigger();
        QVERIFY(m_dialogs.questions.isEmpty());
        QCOMPARE(m_list->rowCount(), ids.size());

        m_dialogs.questionAnswers.enqueue(QMessageBox::No);
        page().stopButton()->click();
        waitForIdle();
        QCOMPARE(m_list->rowCount(), ids.size());
        for (int row = 0; row < 10; ++row) {
            QCOMPARE(shownState(row), QStringLiteral("待下载"));
        }
        QVERIFY(panel->deleteButton()->isEnabled());
        QVERIFY(!panel->undoAction()->isEnabled());  // the run start forgot the removal
    }

    // The kept list follows 清空, the Delete key and their undoing, and the program starts
    // again with what the seller last saw.
    void theKeptListFollowsClearDeleteAndUndo() {
        const std::vector<std::string> ids{"100001", "100002", "100003"};
        m_list->append(itemRows(ids));
        const auto kept = [this] {
            ItemList probe;
            ItemListStore store(probe, keptItemListPath(m_dir.path().toStdString()));
            std::vector<std::string> keptIds;
            if (!store.load()) {
                return std::vector<std::string>{"(unreadable)"};
            }
            for (const ItemRow& row : probe.rows()) {
                keptIds.push_back(row.id);
            }
            return keptIds;
        };
        QTRY_COMPARE(kept(), ids);

        ItemListPanel* panel = page().itemList();
        m_dialogs.questionAnswers.enqueue(QMessageBox::Yes);
        panel->clearButton()->click();
        QTRY_COMPARE(kept(), std::vector<std::string>{});
        panel->undoAction()->trigger();
        QTRY_COMPARE(kept(), ids);

        QTreeView* view = panel->view();
        view->selectionModel()->select(
            view->model()->index(1, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_window->activateWindow();
        view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keyClick(view, Qt::Key_Delete);
        QTRY_COMPARE(kept(), (std::vector<std::string>{"100001", "100003"}));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(kept(), ids);

        restart();
        QCOMPARE(listIds(), ids);
    }

    void aRunCutShortIsOfferedAtTheNextStartAndResumed() {
        const std::vector<std::string> ids{"100001", "100002", "100003", "100004", "100005"};
        // Priced offers (10.40 to 12.00). 100004 is not served: it fails. 100005 waits until
        // the program has gone.
        for (std::size_t i = 0; i < 3; ++i) {
            serveSkuOffer(ids[i]);
        }
        serveSkuOffer(ids[4], serveGated({}));
        m_list->append(itemRows(ids));
        confirmNextWizard([](GenerationWizard& wizard) {  // 调整价格 乘 2
            wizard.priceAdjustment()->click();
            wizard.priceOperator()->setCurrentIndex(2);
            wizard.priceNumber()->setText(QStringLiteral("2"));
        });
        startRun();  // into the default package folder
        QTRY_COMPARE_WITH_TIMEOUT(page().progressBar()->value(), 4, kHangGuardMs);
        const std::string package = session().state().savePath();

        restart();
        QCOMPARE(m_list->rowCount(), ids.size());
        m_gates.front()->open();
        m_market->clearRequests();
        m_dialogs.choiceAnswers.enqueue(0);  // "继续": the wizard is not asked again
        const int dialogsBefore = m_dialogs.dialogsRun;
        m_window->harvest().offerUnfinishedRun();

        QCOMPARE(m_dialogs.questions.size(), qsizetype(1));
        QCOMPARE(m_dialogs.questions.first().title, QStringLiteral("提示"));
        QVERIFY2(m_dialogs.questions.first().text.startsWith(
                     QStringLiteral("上次生成数据包未完成：") +
                     QString::fromStdString(utf8Of(pathOfUtf8(package).filename())) +
                     QStringLiteral("，已完成 3 个宝贝。")),
                 qPrintable(m_dialogs.questions.first().text));
        QCOMPARE(m_dialogs.choiceButtons.first(),
                 (QStringList{QStringLiteral("继续"), QStringLiteral("放弃")}));
        QTRY_VERIFY_WITH_TIMEOUT(session().lastFinishing().has_value() && !session().running(),
                                 kHangGuardMs);
        waitForIdle();
        QCOMPARE(m_dialogs.dialogsRun, dialogsBefore);
        const QStringList rows = packageRows(QString::fromStdString(package));
        QCOMPARE(rows.size(), 4);
        // Every row made with the run's 乘 2, the resumed one too, and in the list's order.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QVERIFY2(rows[i].contains(QStringLiteral("\"24:0::20.9:80::20.8:120::\"")),
                     qPrintable(rows[i]));  // skuProps: 12.00, 10.45 and 10.40 doubled
            const std::size_t item = i < 3 ? static_cast<std::size_t>(i) : 4;
            QVERIFY(rows[i].contains(QString::fromStdString(ids[item])));
        }
        QVERIFY(page().runLog()->toPlainText().contains(
            QStringLiteral("沿用这个数据包开始时的选项：生成淘宝助理5.X数据，调整价格 乘 2")));
        for (std::size_t i = 0; i < 3; ++i) {
            QVERIFY(m_market->requestsTo("/offer/" + ids[i] + ".html").empty());
        }
        QVERIFY(!std::filesystem::exists(runJournalPath(pathOfUtf8(package))));
        QCOMPARE(listIds(), std::vector<std::string>{"100004"});
        // The resumed run harvested rows 4 and 5 only; its failure is on the row it belongs to.
        QVERIFY2(shownState(0).startsWith(QStringLiteral("失败：")), qPrintable(shownState(0)));
        restart();
        QCOMPARE(listIds(), std::vector<std::string>{"100004"});
        m_window->harvest().offerUnfinishedRun();
        QCOMPARE(m_dialogs.questions.size(), qsizetype(1));  // nothing left to offer
    }

    void continuingARunWhoseListWasNotKeptWritesEachOfferOnceAfterTheEarlierRows() {
        const QString package = path(QStringLiteral("pkg.csv"));
        ItemRecord early;
        early.title = "早一";
        ItemRecord earlier = early;
        earlier.title = "早二";
        QVERIFY(writeItemPackage(package.toStdString(), {early, earlier}, PackageChoices{}, {}));
        serveOffer("100001", "宝贝100001");
        serveOffer("100002", "宝贝100002");  // 100003 is not served: it fails
        m_list->append(itemRows({"100001", "100002", "100003"}));
        // The kept list cannot be written: a folder stands in its place.
        const std::filesystem::path kept = keptItemListPath(m_dir.path().toStdString());
        std::filesystem::remove(kept);
        std::filesystem::create_directories(kept / "blocker");
        choosePackage(package);
        m_dialogs.choiceAnswers.enqueue(1);  // "追加"
        confirmNextWizard();
        runToEnd();
        QCOMPARE(packageRows(package).size(), 4);
        QVERIFY(page().runLog()->toPlainText().contains(QString::fromUtf8(kListNotSavedLog)));
        QVERIFY(std::filesystem::exists(runJournalPath(package.toStdString())));

        // The program starts again without its kept list; the seller lists the failed offer
        // again, the harvested ones are in the journal alone.
        std::filesystem::remove_all(kept);
        restart();
        m_list->append(itemRows({"100003"}));
        serveOffer("100003", "宝贝100003");
        m_market->clearRequests();
        const qsizetype questions = m_dialogs.questions.size();
        choosePackage(package);
        m_dialogs.choiceAnswers.enqueue(0);  // "继续"; no 覆盖/追加 question follows
        runToEnd();

        QCOMPARE(m_dialogs.questions.size(), questions + 1);
        const QStringList rows = packageRows(package);
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows[0].contains(QStringLiteral("早一")));
        QVERIFY(rows[1].contains(QStringLiteral("早二")));
        for (const char* id : {"100001", "100002", "100003"}) {
            QCOMPARE(rows.filter(QStringLiteral("宝贝") + QString::fromLatin1(id)).size(), 1);
        }
        QVERIFY(m_market->requestsTo("/offer/100001.html").empty());
        QVERIFY(m_list->empty());
        QVERIFY(!std::filesystem::exists(runJournalPath(package.toStdString())));
    }

    void discardingAnUnfinishedRunHarvestsEverythingAgain() {
        serveOffer("100001", "宝贝100001");
        serveOffer("100002", "宝贝100002");
        m_list->append(itemRows({"100001", "100002"}));
        const QString package = path(QStringLiteral("pkg.csv"));
        const std::filesystem::path journal = runJournalPath(package.toStdString());
        {
            auto old = RunJournal::create(journal, RunChoices{});
            QVERIFY(old && *old);
            QVERIFY((*old)->append("100001", "an old row\r\n"));
        }
        choosePackage(package);
        m_dialogs.choiceAnswers.enqueue(1);  // "放弃"
        confirmNextWizard();
        runToEnd();

        QCOMPARE(m_dialogs.questions.size(), qsizetype(1));
        QCOMPARE(packageRows(package).size(), 2);
        QVERIFY(!packageRows(package).join(QString()).contains(QStringLiteral("an old row")));
        QCOMPARE(m_market->requestsTo("/offer/100001.html").size(), std::size_t(1));
        QVERIFY(!std::filesystem::exists(journal));
    }
};

QUOBIX_GUI_TEST_MAIN(HarvestRunGuiTest)
#include "harvest_run_test.moc"
