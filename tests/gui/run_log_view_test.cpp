// The Run log box: lines from many threads reach it in batches, whole and in the order they
// were logged; it keeps the newest lines up to its limit and says when it has let older ones
// go; "保存日志…" writes every line ever logged; it follows new lines unless the seller has
// scrolled up, and a starting run brings it into view and back to its end.

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <mutex>
#include <thread>
#include <vector>

#include "collect/item_list.h"
#include "gui/collect_page.h"
#include "gui/generation_wizard.h"
#include "gui/harvest_controller.h"
#include "gui/main_window.h"
#include "gui/run_log_view.h"
#include "gui_test_main.h"
#include "scripted_dialogs.h"
#include "session/harvest_session.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "shell/wizard_options.h"
#include "support/fake_marketplace.h"
#include "support/offer_pages.h"
#include "support/waiting.h"

using namespace quobix;
using quobix::test::FakeMarketplace;
using quobix::test::FakeResponse;
using quobix::test::kHangGuardMs;
using quobix::test::ScriptedDialogs;

namespace {

// A Run log the test fills: RunLog's own entry, as the core uses it.
void logLines(RunLog& log, int from, int to) {
    for (int n = from; n < to; ++n) {
        log.append("第" + std::to_string(n) + "行\r\n");
    }
}

QString expectedText(int from, int to) {
    QString text;
    for (int n = from; n < to; ++n) {
        text += QStringLiteral("第%1行\n").arg(n);
    }
    return text;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QAction* saveLogAction(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        if (action->text() == QString::fromUtf8(kSaveLogAction)) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

class RunLogViewTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    // Five threads log at once, as the workers do: every line arrives whole, once, in the
    // order the log took them, and a fast stream comes in far fewer batches than lines.
    void batchesKeepEveryLineInOrder() {
        RunLogView view;
        view.show();
        std::mutex order;
        int next = 0;
        constexpr int kLines = 2000;
        std::vector<std::thread> workers;
        for (int worker = 0; worker < 5; ++worker) {
            workers.emplace_back([&] {
                for (int i = 0; i < kLines / 5; ++i) {
                    // Numbered under the same lock that orders them into the log.
                    const std::lock_guard lock(order);
                    logLines(view, next, next + 1);
                    ++next;
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        QTRY_COMPARE_WITH_TIMEOUT(view.toPlainText(), expectedText(0, kLines), kHangGuardMs);
    }

    // flush() puts what is waiting into the view at once: the run's end relies on it to show
    // the last lines before the summary.
    void flushShowsWaitingLinesAtOnce() {
        RunLogView view;
        logLines(view, 0, 1);
        QTRY_COMPARE(view.toPlainText(), expectedText(0, 1));
        logLines(view, 1, 4);  // within the batch interval of the first: held back
        view.flush();
        QCOMPARE(view.toPlainText(), expectedText(0, 4));
    }

    void keepsTheNewestLinesAndSavesThemAll() {
        RunLogView view(nullptr, 5);
        ScriptedDialogs dialogs;
        view.setDialogProvider(&dialogs);
        view.resize(400, 200);
        view.show();
        logLines(view, 0, 3);
        view.flush();
        QVERIFY(view.dropNotice()->isHidden());

        logLines(view, 3, 12);
        view.flush();
        QCOMPARE(view.toPlainText(), expectedText(7, 12));
        QCOMPARE(view.droppedLines(), qint64(7));
        QVERIFY(view.dropNotice()->isVisible());
        QVERIFY(view.dropNotice()->text().contains(QStringLiteral("较早的 7 行")));
        QVERIFY(view.dropNotice()->text().contains(QStringLiteral("保存日志")));

        // "保存日志…" from the context menu: every line, the dropped ones too, as logged.
        const QString file = m_dir.filePath(QStringLiteral("日志.txt"));
        dialogs.saveAnswers.enqueue(file);
        const std::unique_ptr<QMenu> menu(view.createLogContextMenu());
        QAction* save = saveLogAction(*menu);
        QVERIFY(save != nullptr);
        QVERIFY(save->isEnabled());
        save->trigger();
        QByteArray expected;
        for (int n = 0; n < 12; ++n) {
            expected += QStringLiteral("第%1行\r\n").arg(n).toUtf8();
        }
        QCOMPARE(fileBytes(file), expected);
        QVERIFY(dialogs.messages.isEmpty());

        // Cancelled: nothing written. A file that cannot be written: the seller is told.
        dialogs.saveAnswers.enqueue(QString());
        save->trigger();
        dialogs.saveAnswers.enqueue(m_dir.filePath(QStringLiteral("无此文件夹/日志.txt")));
        save->trigger();
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.at(0).text.contains(QStringLiteral("日志无法保存")));
    }

    // The view follows new lines until the seller scrolls up; a new run makes it follow
    // again from its first line.
    void followsNewLinesUnlessScrolledUp() {
        RunLogView view;
        view.resize(300, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QScrollBar* bar = view.verticalScrollBar();
        logLines(view, 0, 100);
        view.flush();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());

        bar->setValue(10);  // the seller reads an earlier line
        QVERIFY(!view.followsNewLines());
        logLines(view, 100, 150);
        view.flush();
        QCOMPARE(bar->value(), 10);

        view.followNewLines();  // a new run starts
        logLines(view, 150, 151);
        view.flush();
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(view.followsNewLines());
    }

    // A run started while the start page is in front, with the seller scrolled up in an old
    // log: the collection tab, the Run log and the progress bar come to the front, the log
    // shows the run's lines at its end, and a pause and its end are logged.
    void aStartingRunBringsItsLogIntoView() {
        FakeMarketplace market;
        Options options;
        ItemList list;
        ScriptedDialogs dialogs;
        Hosts hosts;
        hosts.set(HostKey::Detail, market.origin());
        hosts.set(HostKey::Security, "sec.1688.com");
        for (const HostKey key : {HostKey::CategorySearch, HostKey::Props, HostKey::Archive,
                                  HostKey::Secondary, HostKey::MakerData}) {
            hosts.set(key, market.origin());
        }
        std::vector<ItemRow> rows;
        for (const std::string id : {"100001", "100002", "100003"}) {
            FakeResponse page;
            page.body = quobix::test::offerPage("宝贝" + id);
            page.delay = std::chrono::milliseconds(1000);
            market.serve("/offer/" + id + ".html", page);
            rows.push_back({"宝贝" + id, "", "https://detail.1688.com/offer/" + id + ".html", id});
        }
        list.append(rows);
        options.setLoginWindowOnce(true);
        SettingsFile settings(std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        MainWindow window({.options = options,
                           .itemList = list,
                           .settings = settings,
                           .dialogs = dialogs,
                           .hosts = hosts,
                           .optionsDir = m_dir.path().toStdString(),
                           .webPanes = createPlainPane,
                           .trayAvailable = [] { return true; },
                           .desktop = m_dir.filePath(QStringLiteral("desk")).toStdString()});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        CollectPage& page = *window.collectPage();
        RunLogView& log = *page.runLog();

        // An earlier run's lines, scrolled up; the start page in front.
        window.tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Collect));
        logLines(log, 0, 300);
        log.flush();
        log.verticalScrollBar()->setValue(0);
        QVERIFY(!log.followsNewLines());
        window.tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Start));

        dialogs.dialogHandlers.enqueue([](QDialog& dialog) {
            auto* shown = qobject_cast<GenerationWizard*>(&dialog);
            QVERIFY(shown != nullptr);
            shown->confirmButton()->click();
        });
        window.harvest().startRun();
        QTRY_COMPARE_WITH_TIMEOUT(page.runPhase(), RunPhase::Running, kHangGuardMs);
        QCOMPARE(window.tabs()->currentWidget(), static_cast<QWidget*>(&page));
        QCOMPARE(page.logTabs()->currentWidget(), static_cast<QWidget*>(&log));
        QTRY_VERIFY(page.progressBar()->isVisible());
        QTRY_VERIFY(log.toPlainText().contains(QStringLiteral("实际宝贝数量为3")));
        QTRY_COMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());

        page.pauseButton()->click();
        page.pauseButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(window.harvest().summaryWindow() != nullptr, kHangGuardMs);
        // The summary comes after the run's last lines.
        const QString text = log.toPlainText();
        QVERIFY(text.contains(QStringLiteral("数据包存放位置")));
        const auto paused = text.indexOf(QStringLiteral("暂停采集"));
        QVERIFY(paused > 0);
        QVERIFY(text.indexOf(QStringLiteral(" 继续采集"), paused) > paused);
        QCOMPARE(log.verticalScrollBar()->value(), log.verticalScrollBar()->maximum());
    }
};

QUOBIX_GUI_TEST_MAIN(RunLogViewTest)

#include "run_log_view_test.moc"
