// The main window frame: toolbar, banner, tabs, run log, tray and the way out of the
// program. The news and help panes are plain text views here; web_views_test shows the
// window with its browser panes.

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <thread>

#include "collect/item_list.h"
#include "gui/browser_loader.h"
#include "gui/collect_page.h"
#include "gui/exit_confirm_dialog.h"
#include "gui/harvest_controller.h"
#include "gui/login_window.h"
#include "gui/main_window.h"
#include "gui/mode_banner.h"
#include "gui/options_page.h"
#include "gui/run_log_view.h"
#include "gui/web_pane.h"
#include "gui/window_geometry.h"
#include "gui_test_main.h"
#include "main_window_parts.h"
#include "scripted_dialogs.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "shell/wizard_options.h"
#include "web/cookie_store.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;

class MainWindowTest : public QObject, protected test::MainWindowParts {
    Q_OBJECT

private:
    std::unique_ptr<SettingsFile> m_settings;
    // Read through a lambda each time the window asks, so a test can change it after the window is
    // built.
    bool m_trayAvailable = true;
    // How often the window asked to end the program. The exit handler only counts, so the test
    // process and the window live on after a confirmed exit.
    int m_exits = 0;
    // Declared after the settings file so that it is destroyed first. The window is built over
    // that file and over the parts in the base class, which outlive it as well.
    std::unique_ptr<MainWindow> m_window;

    std::filesystem::path windowStateFile() const {
        return std::filesystem::path(m_dir.path().toStdString()) / kWindowStateFileName;
    }

    // The window closes for good (the program ends) and the next start opens a new one.
    void restart() {
        // The old window must go first. makeWindow alone would construct the new one before its
        // assignment destroyed the old, and both would then exist over the same placement file. A
        // failed check below leaves only this helper: the calling test goes on, already marked as
        // failed.
        m_window.reset();
        makeWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Compares the frame, title bar included, with the part of the screen that panels leave free.
    // On failure the message gives position and size, for example "30,20 600x450".
    void verifyOnScreen() {
        const QRect area = m_window->screen()->availableGeometry();
        QVERIFY2(area.contains(m_window->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(m_window->x())
                                .arg(m_window->y())
                                .arg(m_window->width())
                                .arg(m_window->height())));
    }

    void makeWindow() {
        // The context refers to the shared parts, so rows a test adds to the list later, or
        // options the window loads, are seen on both sides.
        MainWindowContext context = windowContext(*m_settings);
        context.webPanes = createPlainPane;
        context.trayAvailable = [this] { return m_trayAvailable; };
        m_window = std::make_unique<MainWindow>(context);
        m_window->setExitHandler([this] { ++m_exits; });
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<SettingsFile>(
            std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        // Assigned in place, because the window is given this very object. It drops answers an
        // earlier test left in the queues and sets the counters back to zero.
        m_dialogs = ScriptedDialogs();
        m_trayAvailable = true;
        m_exits = 0;
        // Each test's window opens at the first start's place.
        std::filesystem::remove(windowStateFile());
        // Comes last of the setup steps: the window takes the settings file and finds no placement
        // file. options.ini is not removed, so settings written by one test are still on disk for
        // the next.
        makeWindow();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Destroys the window while its settings file still exists; the next init replaces that file
    // object.
    void cleanup() { m_window.reset(); }

    // A program installed without its browser module: the panes and the login window say what
    // they cannot show, and nothing crashes.
    void withoutTheBrowserModuleThePagesSaySo() {
        QWidget parent;
        // The pane function still returns a widget without the browser: a text view holding the
        // message. A null result of the cast would mean that some other kind of widget came back.
        auto* news = qobject_cast<QTextBrowser*>(
            createWebEnginePane(MakerPage::News, QUrl("http://127.0.0.1:9/"), &parent));
        QVERIFY(news != nullptr);
        QVERIFY(news->toPlainText().contains(QStringLiteral("在线消息页面无法打开")));
        QVERIFY(!browserLoadError().isEmpty());

        LoginWindow login(web::CookieStore::system());
        // The login window can still be built without a view, so callers have to expect a null
        // view, and navigate reports false even for a well-formed address.
        QVERIFY(login.view() == nullptr);
        QVERIFY(!login.navigate("https://login.1688.com/"));
        const QList<QLabel*> labels = login.findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text() == QString::fromUtf8(kBrowserMissingText);
        }));
    }

    void frameHasItsCaptions() {
        MainWindow& w = *m_window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Quobix V2.20"));
        QStringList buttons;
        for (const QAction* action : w.toolbar()->actions()) {
            buttons << action->text();
            QVERIFY(!action->icon().isNull());
        }
        QCOMPARE(buttons, QStringList({"开始页面", "单个采集", "列表采集", "店铺采集", "下载配置",
                                       "使用帮助", "退出系统"}));
        QStringList tabs;
        for (int i = 0; i < w.tabs()->count(); ++i) {
            tabs << w.tabs()->tabText(i);
        }
        QCOMPARE(tabs, QStringList({"开始", "采集", "配置", "帮助", "货源检查"}));
        QCOMPARE(w.tabs()->currentIndex(), 0);
        QCOMPARE(w.banner()->picture(), Glyph::StartPage);
        QVERIFY(w.startText()->toPlainText().startsWith(QStringLiteral("1、Quobix能批量复制")));
        // The login button shows a browser picture and the word for it.
        QCOMPARE(w.loginButton()->text(), QStringLiteral("登录"));
        QVERIFY(!w.loginButton()->icon().isNull());
        QCOMPARE(w.loginButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(w.loginButton()->toolTip(), QStringLiteral("登陆窗口"));
        QCOMPARE(w.tabs()->cornerWidget(Qt::TopRightCorner), w.loginButton());
        QCOMPARE(w.versionLabel()->text(), QStringLiteral("版本号：V2.20"));
        QCOMPARE(w.systemMenu()->title(), QStringLiteral("系统菜单"));
        QCOMPARE(w.systemMenu()->actions().size(), 1);
        QCOMPARE(w.systemMenu()->actions().first()->text(), QStringLiteral("退出程序"));
        QCOMPARE(w.trayIcon()->toolTip(), QStringLiteral("Quobix V2.20"));

        CollectPage* collect = w.collectPage();
        QCOMPARE(collect->savePathBox()->text(),
                 QStringLiteral("点‘更改’可设置数据包保存位置，如不设置，默认保存在桌面！"));
        QCOMPARE(collect->changePathButton()->text(), QStringLiteral("更改"));
        QCOMPARE(collect->addressBox()->text(),
                 QStringLiteral("请粘贴宝贝地址，双击可粘贴多个宝贝地址！"));
        QCOMPARE(collect->startButton()->text(), QStringLiteral("生成数据包"));
        QCOMPARE(collect->pauseButton()->text(), QStringLiteral("暂停"));
        QCOMPARE(collect->stopButton()->text(), QStringLiteral("停止"));
        QCOMPARE(collect->logTabs()->tabText(0), QStringLiteral("操作记录"));
        QCOMPARE(collect->runLog()->objectName(), QStringLiteral("编辑框2"));
        QVERIFY(collect->runLog()->isReadOnly());
    }

    // One row per button: the glyph as an int, the tab it leads to, the banner text and the mode
    // to be signalled. The three collecting buttons share tab 1, so only banner and mode tell them
    // apart. An empty mode means that no signal may be sent.
    void toolbarButtonsShowTheirPages_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("bannerText");
        QTest::addColumn<QString>("mode");
        QTest::newRow("单个采集")
            << int(Glyph::Single) << 1
            << "【单个模式】 就是指定采集一个点宝贝 输入该宝贝地址即可进行采集 可以添加多个"
            << "单品";
        QTest::newRow("列表采集")
            << int(Glyph::Listing) << 1
            << "【列表模式】 就是仅仅采集某个店铺的一个分类 输入分类的网页地址即可进行采集"
            << "列表";
        QTest::newRow("店铺采集")
            << int(Glyph::Shop) << 1
            << "【店铺模式】 就是采集整个店铺的所有宝贝 只需输入店铺的首页地址即可进行采集"
            << "店铺";
        QTest::newRow("下载配置") << int(Glyph::Options) << 2 << "可以对采集的一些信息进行设置"
                                  << QString();
        QTest::newRow("使用帮助") << int(Glyph::Help) << 3 << QString() << QString();
        QTest::newRow("开始页面") << int(Glyph::StartPage) << 0 << QString() << QString();
    }

    void toolbarButtonsShowTheirPages() {
        QFETCH(int, button);
        QFETCH(int, tab);
        QFETCH(QString, bannerText);
        QFETCH(QString, mode);
        // Start somewhere else so that the button has something to change.
        m_window->tabs()->setCurrentIndex(tab == 3 ? 2 : 3);
        m_window->banner()->setContent(Glyph::Exit, QStringLiteral("x"));
        // Created after the setup above, so it counts only what the button itself sends. For 单个采集
        // that is one signal carrying "单品", which differs from the button's caption.
        QSignalSpy modes(m_window.get(), &MainWindow::collectionModeRequested);

        m_window->toolbarAction(static_cast<Glyph>(button))->trigger();

        QCOMPARE(m_window->tabs()->currentIndex(), tab);
        QCOMPARE(m_window->banner()->picture(), static_cast<Glyph>(button));
        QCOMPARE(m_window->banner()->text(), bannerText);
        if (mode.isEmpty()) {
            QCOMPARE(modes.count(), 0);
        } else {
            QCOMPARE(modes.count(), 1);
            QCOMPARE(modes.first().first().toString(), mode);
        }
    }

    void exitConfirmationCancelLeavesEverything() {
        // The answer false stands for cancel. The question is counted, yet the exit handler is not
        // called and the window stays.
        m_dialogs.exitAnswers.enqueue(false);
        m_window->toolbarAction(Glyph::Exit)->trigger();
        QCOMPARE(m_dialogs.exitQuestions, 1);
        QCOMPARE(m_exits, 0);
        QVERIFY(m_window->isVisible());

        m_dialogs.exitAnswers.enqueue(true);
        m_window->toolbarAction(Glyph::Exit)->trigger();
        QCOMPARE(m_exits, 1);
    }

    void trayMenuEntryAsksToo() {
        m_dialogs.exitAnswers.enqueue(true);
        m_window->systemMenu()->actions().first()->trigger();
        QCOMPARE(m_dialogs.exitQuestions, 1);
        QCOMPARE(m_exits, 1);
    }

    void closeBoxHidesAndTheTrayBringsTheWindowBack() {
        m_list.append(ItemRow{"宝贝", "", "http://a.example/1", "1"});
        // close() returns false because the window refuses the close event and hides itself
        // instead. No answer is queued, and the zero count below shows that none was asked for.
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isHidden());
        QCOMPARE(m_dialogs.exitQuestions, 0);
        QCOMPARE(m_exits, 0);

        // A single click is only an activation on the platforms with a double click.
        emit m_window->trayIcon()->activated(QSystemTrayIcon::MiddleClick);
        QVERIFY(m_window->isHidden());
        emit m_window->trayIcon()->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(m_window->isVisible());
        QVERIFY(!m_window->isMinimized());
        // The list outlives init, so this count relies on no earlier test having added rows. Tests
        // run in the order they are declared.
        QCOMPARE(m_list.rowCount(), std::size_t(1));
    }

    void closeBoxWithoutTrayAsksToExit() {
        // The window was built while a tray was available; it has to ask again when it is closed,
        // or it would hide with no way to bring it back.
        m_trayAvailable = false;
        m_dialogs.exitAnswers.enqueue(false);
        QVERIFY(!m_window->close());
        QCOMPARE(m_dialogs.exitQuestions, 1);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_exits, 0);
    }

    void exitConfirmationWindowCaptions() {
        ExitConfirmDialog dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("退出程序？"));
        QCOMPARE(dialog.confirmButton()->text(), QStringLiteral("确 定"));
        QCOMPARE(dialog.cancelButton()->text(), QStringLiteral("取 消"));
        QVERIFY(dialog.findChild<QLabel*>() != nullptr);
        bool textFound = false;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            textFound = textFound || label->text() == QStringLiteral("你是否确定退出程序！");
        }
        QVERIFY(textFound);
        dialog.show();
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void settingsLoadIntoTheOptionsTab() {
        // The window is already open when the file is written, so the values reach it only through
        // the loadSettings call. "真" ticks the box and "4" selects the Alibaba package, in the tab
        // and in the shared options object alike.
        QVERIFY(m_settings->write(
            {{kSectionPictures, kKeyDownload, "真"}, {kSectionSave, kKeyPackageKind, "4"}}));
        m_window->loadSettings();
        QVERIFY(m_window->optionsPage()->downloadPictures()->isChecked());
        QVERIFY(m_window->optionsPage()->alibabaPackage()->isChecked());
        QCOMPARE(m_options.packageKind(), PackageKind::Alibaba);
    }

    // The start page speaks to the seller only: which setting lacks goes to the Run log.
    void startPageShowsNoSettingsHint() {
        // The pane is not there as soon as the window is shown, hence the wait before it is cast
        // and read.
        QTRY_VERIFY(m_window->newsPane() != nullptr);
        auto* news = qobject_cast<QTextBrowser*>(m_window->newsPane());
        QVERIFY(news != nullptr);
        QVERIFY(news->toPlainText().contains(QStringLiteral("暂无在线消息")));
        for (const QString& text : {m_window->startText()->toPlainText(), news->toPlainText()}) {
            QVERIFY(!text.contains(QStringLiteral("options.ini")));
            QVERIFY(!text.contains(QStringLiteral("maker_web")));
        }
        QTRY_VERIFY(m_window->collectPage()->runLog()->toPlainText().contains(
            QStringLiteral("[hosts] 一节 maker_web")));
    }

    // The first start opens as large as the screen allows, up to a size with room for the
    // list; later starts where the seller left the window, fitted to the screen there is.
    void windowPlacementIsKeptAndFittedToTheScreen() {
        const QRect area = m_window->screen()->availableGeometry();
        verifyOnScreen();
        // On a screen 640 wide the limit is 640 - 16 = 624; from 719 upwards it is 703.
        QVERIFY(m_window->width() >= std::min(703, area.width() - 16));

        m_window->resize(600, 450);
        m_window->move(area.topLeft() + QPoint(30, 20));
        // Read back from the window after the move, so the comparison uses what the platform
        // really applied and not what was asked for.
        const QRect left(m_window->pos(), m_window->size());
        restart();
        QCOMPARE(QRect(m_window->pos(), m_window->size()), left);

        struct Kept {
            const char* what;
            std::vector<SettingsEntry> values;
        };
        const auto entries = [](std::string x, std::string y, std::string w, std::string h) {
            return std::vector<SettingsEntry>{{"window", "x", x},
                                              {"window", "y", y},
                                              {"window", "width", w},
                                              {"window", "height", h}};
        };
        // Each case reaches the next start through the placement file. The third has letters for
        // digits in "5OO", an empty value and a negative height, none of which may give an
        // unusable window.
        for (const Kept& kept : {Kept{"larger than the screen", entries("0", "0", "9000", "9000")},
                                 Kept{"off the screen", entries("-5000", "7000", "500", "400")},
                                 Kept{"not numbers", entries("a", "", "5OO", "-3")}}) {
            QVERIFY(SettingsFile(windowStateFile()).write(kept.values));
            restart();
            verifyOnScreen();
            // Being on the screen is not enough, since a window shrunk to almost nothing would
            // pass that check too.
            QVERIFY2(m_window->width() > 100 && m_window->height() > 100, kept.what);
        }
    }

    // Unsaved options are saved or dropped before the program ends; "取消" keeps it running.
    void unsavedOptionsAreSettledBeforeTheProgramEnds() {
        OptionsPage* options = m_window->optionsPage();
        options->downloadPictures()->click();
        // Options saved by an earlier test may already have ticked the box, so the click can go
        // either way. The state after it is noted and later compared with the file.
        const bool ticked = options->downloadPictures()->isChecked();
        QCOMPARE(m_window->tabs()->tabText(int(MainWindow::Tab::Options)), QStringLiteral("配置*"));

        // Both questions need an answer here: yes to leaving, then a choice about the changes.
        // Choice 2 outweighs the yes, so the exit count stays 0 and the changes stay unsaved.
        m_dialogs.exitAnswers.enqueue(true);
        m_dialogs.choiceAnswers.enqueue(2);  // 取消
        m_window->requestExit();
        QCOMPARE(m_exits, 0);
        QCOMPARE(m_dialogs.choiceButtons.size(), 1);
        QVERIFY(options->hasUnsavedChanges());

        m_dialogs.exitAnswers.enqueue(true);
        m_dialogs.choiceAnswers.enqueue(0);  // 保存
        m_window->requestExit();
        QCOMPARE(m_exits, 1);
        // Both sides are truth values: the file must hold "真" exactly when the box was ticked.
        QCOMPARE(m_settings->read(kSectionPictures, kKeyDownload) == "真", ticked);
        QCOMPARE(m_window->tabs()->tabText(int(MainWindow::Tab::Options)), QStringLiteral("配置"));
    }

    // ... and before a run starts: "取消" there starts nothing.
    void unsavedOptionsAreSettledBeforeARun() {
        // An earlier test leaves a row in the shared list; without this the count at the end would
        // be 2. The one row added next gives the start button something to collect.
        m_list.clear();
        m_list.append(ItemRow{"宝贝", "", "http://a.example/1", "1"});
        m_window->optionsPage()->downloadPictures()->click();
        m_dialogs.choiceAnswers.enqueue(2);  // 取消
        m_window->collectPage()->startButton()->click();
        QCOMPARE(m_dialogs.choiceButtons.size(), 1);
        QCOMPARE(m_dialogs.dialogsRun, 0);  // no wizard, no run
        QVERIFY(!m_window->harvest().session().running());
        QVERIFY(m_window->optionsPage()->hasUnsavedChanges());
        QCOMPARE(m_list.rowCount(), std::size_t(1));
    }

    void runLogAppendsWholeLinesFromAnyThread() {
        RunLog& log = m_window->runLog();
        std::vector<std::thread> workers;
        for (int worker = 1; worker <= 5; ++worker) {
            // The worker number is captured by value because the loop goes on changing it. The log
            // is captured by reference and outlives the threads, which are joined below.
            workers.emplace_back([&log, worker] {
                for (int item = 0; item < 20; ++item) {
                    log.append("线程：" + std::to_string(worker) + "  第：" + std::to_string(item) +
                               " 个宝贝\r\n");
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        // Written after all workers have ended, so it must be the last line, and waiting for it is
        // enough to know that the others have arrived. Unlike append, log puts the date in front,
        // which the check for "年" relies on.
        log.log("  文件写成功！");

        QPlainTextEdit* box = m_window->collectPage()->runLog();
        QTRY_VERIFY(box->toPlainText().contains(QStringLiteral("文件写成功！")));
        // Text that ends in a line break splits into one extra, empty piece, which is taken off
        // before counting.
        QStringList lines = box->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(lines.takeLast(), QString());  // every line ended with its line break
        // The start's own line: no news server is set here.
        QVERIFY(lines.takeFirst().contains(QStringLiteral("maker_web")));
        // 5 workers with 20 lines each make 100, and the line written through log makes 101. The
        // start's line has been taken off by now.
        QCOMPARE(lines.size(), 101);
        QVERIFY(lines.last().endsWith(QStringLiteral("  文件写成功！")));
        QVERIFY(lines.last().contains(QStringLiteral("年")));
        // Each worker's lines arrive whole and in its own order.
        for (int worker = 1; worker <= 5; ++worker) {
            const QString prefix = QStringLiteral("线程：%1  第：").arg(worker);
            // Lines of different workers may be mixed, so each worker is followed on its own. The
            // next line with its prefix must carry exactly this number: a lost, doubled or swapped
            // line fails the comparison, and lines missing at the end leave the count below 20.
            int expected = 0;
            for (const QString& line : lines) {
                if (line.startsWith(prefix)) {
                    QCOMPARE(line, prefix + QString::number(expected) + QStringLiteral(" 个宝贝"));
                    ++expected;
                }
            }
            QCOMPARE(expected, 20);
        }
    }
};

// A Q_OBJECT class defined in a .cpp file needs the .moc include that follows, or its meta-object
// code is missing at link time.
QUOBIX_GUI_TEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
