// Pictures of the program for people who want to look at it without clicking through it:
// the main window's four tabs, the generation wizard, the stop question, the summary window,
// the page-range dialog and the list file dialog, each as a PNG file in the folder named by
// QUOBIX_SHOTS.
//
//   scripts/build.sh -DQUOBIX_SHOTS=/tmp/shots && ctest --test-dir build -R gui.screenshots
//
// The suite is built only with that setting; run by hand without the variable, every case
// is skipped.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "catalogue_looks.h"
#include "collect/item_list.h"
#include "collect/item_list_file.h"
#include "gui/collect_page.h"
#include "gui/dialog_provider.h"
#include "gui/generation_wizard.h"
#include "gui/main_window.h"
#include "gui/options_page.h"
#include "gui/page_range_dialog.h"
#include "gui/preview_dialog.h"
#include "gui/run_log_view.h"
#include "gui/source_check_page.h"
#include "gui/summary_window.h"
#include "gui_test_main.h"
#include "main_window_parts.h"
#include "modal_windows.h"
#include "png_bytes.h"
#include "scripted_dialogs.h"
#include "session/harvest_session.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/settings_file.h"
#include "shell/wizard_options.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;

class ScreenshotsTest : public QObject, protected test::MainWindowParts {
    Q_OBJECT

private:
    QString m_folder;
    // Declared before m_window, so it is destroyed after the window whose context was made from
    // it.
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<MainWindow> m_window;

    // A failed check returns from this helper only: the test is marked as failed, but the calling
    // case goes on, so what it does after save() still runs. The name "wizard" with the folder
    // /tmp/shots gives /tmp/shots/wizard.png, and the suffix selects the image format.
    void save(QWidget* widget, const char* name) {
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        const QString file = m_folder + QLatin1Char('/') + QLatin1String(name) + ".png";
        // grab() renders the widget and its children, so the picture has no window frame.
        QVERIFY2(widget->grab().save(file), qPrintable(file));
    }

private slots:
    void initTestCase() {
        m_folder = qEnvironmentVariable("QUOBIX_SHOTS");
        if (m_folder.isEmpty()) {
            QSKIP("QUOBIX_SHOTS names no folder: no pictures taken");
        }
        // mkpath() also creates missing parent folders and succeeds when the folder already
        // exists.
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<SettingsFile>(
            std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        // The third item has no price, and its id returns as the failed one in summaryWindow(), so
        // the pictures agree with each other.
        m_list.append({{"2024夏季新款纯棉短袖T恤男宽松圆领", "39.00",
                        "https://detail.1688.com/offer/612345678901.html", "612345678901"},
                       {"韩版百搭高腰牛仔裤女直筒", "58.50",
                        "https://detail.1688.com/offer/623456789012.html", "623456789012"},
                       {"家用不锈钢保温杯大容量", "",
                        "https://detail.1688.com/offer/634567890123.html", "634567890123"}});
        MainWindowContext context = windowContext(*m_settings);
        // A fixed answer keeps the window independent of whether the machine has a tray; the
        // desktop path below likewise stays inside the temporary folder.
        context.trayAvailable = [] { return false; };
        context.desktop = m_dir.filePath(QStringLiteral("desk")).toStdString();
        m_window = std::make_unique<MainWindow>(context);
        m_window->loadSettings();
        RunLog& log = m_window->runLog();
        // The logged figures match summaryWindow(): 3 items, 2 successes, 1 failure.
        log.log("  去除空ID宝贝【实际宝贝数量为3  个宝贝】\r\n");
        log.log(" 线程：1 第：3/3 个宝贝 下载完成！成功： 2 失败：1 正在写文件...\r\n");
    }

    void mainWindowTabs() {
        const struct {
            MainWindow::Tab tab;
            const char* name;
        } tabs[] = {{MainWindow::Tab::Start, "main-start"},
                    {MainWindow::Tab::Collect, "main-collect"},
                    {MainWindow::Tab::Options, "main-options"},
                    {MainWindow::Tab::Help, "main-help"}};
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        for (const auto& tab : tabs) {
            // The enum value is used as the tab index, so the order of MainWindow::Tab must match
            // the order of the tabs.
            m_window->tabs()->setCurrentIndex(static_cast<int>(tab.tab));
            // The news and help panes are built and shown once their tab is on screen.
            if (tab.tab == MainWindow::Tab::Start) {
                // The pane may still be null here; the null test comes first, and the whole
                // condition is repeated until it holds or times out.
                QTRY_VERIFY(m_window->newsPane() != nullptr && m_window->newsPane()->isVisible());
            } else if (tab.tab == MainWindow::Tab::Help) {
                QTRY_VERIFY(m_window->helpPane() != nullptr && m_window->helpPane()->isVisible());
            }
            save(m_window.get(), tab.name);
        }
    }

    // The list after a run, at the window's first size and at its smallest: every state
    // read whole, a long reason on more lines than one.
    void collectTabWithLongStates() {
        m_list.setLocked(true);
        m_list.setState(0, ItemState::Incomplete, "价格、主图、类目");
        m_list.setState(1, ItemState::Failed,
                        "详情页没有下载成功（Failed to connect to detail.1688.com port 443 after "
                        "21004 ms: Connection refused）");
        m_list.setState(2, ItemState::Succeeded);
        m_list.setLocked(false);
        m_window->tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Collect));
        const QSize first = m_window->size();
        // The list lays its rows out again once a resize is over, in a posted call.
        m_window->resize(1100, 760);
        QCoreApplication::processEvents();
        save(m_window.get(), "main-collect-states");
        m_window->resize(m_window->minimumSizeHint());
        QCoreApplication::processEvents();
        save(m_window.get(), "main-collect-states-smallest");
        m_window->resize(first);
    }

    void generationWizard() {
        GenerationWizard wizard(WizardOptions{}, m_dialogs, nullptr, m_window.get());
        save(&wizard, "wizard");
    }

    void stopQuestion() {
        // The box has a parent and a unique_ptr; deleting it at the end of the case also removes
        // it from the parent, so it is freed once.
        const std::unique_ptr<QMessageBox> box =
            makeQuestionBox(m_window.get(), QString::fromUtf8(kStopQuestionTitle),
                            QString::fromUtf8(kStopQuestionText),
                            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        save(box.get(), "stop-question");
    }

    void summaryWindow() {
        RunSummary figures;
        figures.total = 3;
        figures.successes = 1;
        figures.failures = 2;
        figures.failed = {{"634567890123", "详情页上没有宝贝标题", "家用不锈钢保温杯大容量"},
                          {"623456789012",
                           "详情页没有下载成功（Failed to connect to detail.1688.com port 443 "
                           "after 21004 ms: Connection refused）",
                           "韩版百搭高腰牛仔裤女直筒"}};
        figures.packagePath =
            m_dir.filePath(QStringLiteral("desk/Tavrel生成数据包/aliT1718000000.csv"))
                .toStdString();
        auto* summary = new SummaryWindow(figures, m_dialogs, m_window.get());
        summary->showCentred();
        save(summary, "summary");
        summary->close();
    }

    void pageRangeDialog() {
        PageRangeDialog dialog(40, m_window.get());
        dialog.firstBox()->setText(QStringLiteral("1"));
        dialog.lastBox()->setText(QStringLiteral("37"));
        dialog.show();
        dialog.confirmButton()->click();  // the red message shows
        // The click can change the layout, so the picture waits until textsFit() accepts the
        // dialog.
        QTRY_VERIFY(test::textsFit(&dialog));
        save(&dialog, "page-range");
    }

    void unsavedOptions() {
        m_window->tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Options));
        m_window->optionsPage()->downloadPictures()->click();
        save(m_window.get(), "main-options-unsaved");
        // The second click flips the option back, so the cases that follow get the page as it was.
        m_window->optionsPage()->downloadPictures()->click();
    }

    void listFileDialog() {
        const std::unique_ptr<QFileDialog> dialog = makeFileDialog(
            m_window.get(), QFileDialog::AcceptOpen, qtNameFilter(kItemListFileFilter),
            qtDefaultSuffix(kItemListFileExtension));
        // An empty file is enough to give the dialog an entry to list; it is created before the
        // dialog is pointed at the folder.
        QFile list(m_dir.filePath(QStringLiteral("宝贝列表-女装-2024年6月.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.close();
        dialog->setDirectory(m_dir.path());
        save(dialog.get(), "list-file-dialog");
    }

    void previewDialog() {
        const auto png = [](Qt::GlobalColor colour) { return test::pngBytes(colour, 120); };
        OfferPreview preview;
        preview.outcome = OfferOutcome::Harvested;
        preview.offerId = "600002";
        preview.title = "星河纯棉圆领卫衣 秋冬加绒加厚 男女同款宽松情侣装 韩版潮流上衣外套";
        preview.price = "16";
        preview.sourceCatId = "1031918";
        preview.cid = "50000436";
        preview.properties = {{"品牌", "星河"},
                              {"型号", "XH-01"},
                              {"颜色", "红色,天蓝"},
                              {"尺码", "M,XL"},
                              {"适用季节", "其他"}};
        // The variants use the colours and sizes listed in the properties above: 红色 with M, 天蓝
        // with XL.
        preview.variants = {{"红色", "M", "10", "14.9"}, {"天蓝", "XL", "20", "16"}};
        // The fourth entry has no image bytes, so the picture also covers a preview with one image
        // lacking; the others are squares of 120 pixels.
        preview.pictures = {
            {true, 0, "", png(Qt::blue)},         {true, 1, "", png(Qt::green)},
            {true, 2, "", png(Qt::red)},          {true, 3, "", ""},
            {false, 0, "红色", png(Qt::darkRed)}, {false, 0, "天蓝", png(Qt::darkCyan)}};
        PreviewDialog dialog(QStringLiteral("600002"), m_window.get());
        dialog.showPreview(preview);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(&dialog, "preview");
    }

    void sourceCheckTab() {
        // A window of its own over a filled catalogue: the other pictures show none.
        QTemporaryDir options;
        test::fillCatalogue(options.path().toStdString());
        SettingsFile settings(std::filesystem::path(options.path().toStdString()) / "options.ini");
        MainWindowContext context = windowContext(settings);
        context.optionsDir = options.path().toStdString();
        context.trayAvailable = [] { return false; };
        MainWindow window(context);
        window.loadSettings();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::SourceCheck));
        // The chart lays its texts out in posted layout requests.
        QCoreApplication::processEvents();
        save(&window, "main-source-check");
        window.sourceCheckPage()->table()->setCurrentCell(2, SourceCheckPage::Title);
        QCoreApplication::processEvents();
        save(&window, "main-source-check-rise");
    }

    // Destroys the window while m_settings and the inherited parts still exist. After a skipped
    // start the pointer is empty and reset() does nothing.
    void cleanupTestCase() { m_window.reset(); }
};

QUOBIX_GUI_TEST_MAIN(ScreenshotsTest)

#include "screenshots_test.moc"
