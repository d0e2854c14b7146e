// The main window with its real panes under the offscreen platform: without a maker web
// server the panes are plain text views (no browser is started), with one that cannot be
// reached the browser panes fall back to the local page; never a browser error page. A pane
// is built only when its tab is on screen, and let go when another tab comes to the front.

#include <QPointer>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "collect/item_list.h"
#include "gui/main_window.h"
#include "gui_test_main.h"
#include "main_window_parts.h"
#include "scripted_dialogs.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "shell/wizard_options.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;

namespace {

QString pageText(QWebEngineView* view) {
    QString text;
    bool done = false;
    view->page()->toPlainText([&](const QString& result) {
        text = result;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000)) {
        return {};
    }
    return text;
}

// A port on 127.0.0.1 that nobody listens on: taken and given back at once.
quint16 closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

}  // namespace

class WebViewsTest : public QObject, protected test::MainWindowParts {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> makeWindow(SettingsFile& settings, const Hosts& hosts) {
        return std::make_unique<MainWindow>(windowContext(settings, hosts));
    }

private slots:
    void withoutMakerServerThePanesAreLocalPagesBuiltWhenShown() {
        SettingsFile settings(std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        auto window = makeWindow(settings, loadHosts(settings));
        QVERIFY(window->newsPane() == nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QTRY_VERIFY(window->newsPane() != nullptr);
        auto* news = qobject_cast<QTextBrowser*>(window->newsPane());
        QVERIFY(news != nullptr);
        QVERIFY(news->toPlainText().contains(QStringLiteral("暂无在线消息")));
        // The seller is not sent to the settings file; the Run log names the setting.
        QVERIFY(!news->toPlainText().contains(QStringLiteral("maker_web")));
        // The help tab has not been on screen yet.
        QVERIFY(window->helpPane() == nullptr);

        window->tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Help));
        QTRY_VERIFY(window->helpPane() != nullptr);
        auto* help = qobject_cast<QTextBrowser*>(window->helpPane());
        QVERIFY(help != nullptr);
        QVERIFY(help->toPlainText().contains(QStringLiteral("Quobix 使用帮助")));
        QVERIFY(!help->toPlainText().contains(QStringLiteral("无法打开")));
    }

    // With maker_web set the seller is told that the page could not be loaded, not that the
    // setting is missing.
    void unreachableMakerServerFallsBackToALocalPageSayingSo() {
        SettingsFile settings(std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        QVERIFY(settings.write(kSectionHosts, "maker_web",
                               "http://127.0.0.1:" + std::to_string(closedPort())));
        const Hosts hosts = loadHosts(settings);
        QVERIFY(makerPageUrl(hosts, MakerPage::News).toString().endsWith("/qbx_ali/news.html"));

        auto window = makeWindow(settings, hosts);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY(window->newsPane() != nullptr);
        auto* news = qobject_cast<QWebEngineView*>(window->newsPane());
        QVERIFY(news != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(news).contains(QStringLiteral("在线消息页面无法打开")),
                                 30000);
        QVERIFY(!pageText(news).contains(QStringLiteral("设置 maker_web 后")));

        // A browser that is not on screen is let go: it draws nothing while another tab shows.
        const QPointer<QWebEngineView> shownNews(news);
        window->tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Help));
        QTRY_VERIFY(shownNews.isNull());
        QVERIFY(window->newsPane() == nullptr);
        QTRY_VERIFY(window->helpPane() != nullptr);
        auto* help = qobject_cast<QWebEngineView*>(window->helpPane());
        QVERIFY(help != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(help).contains(QStringLiteral("在线帮助页面无法打开")),
                                 30000);
        QVERIFY(pageText(help).contains(QStringLiteral("Quobix 使用帮助")));

        // Back on the start page: the news view is built afresh, the help view let go.
        const QPointer<QWebEngineView> shownHelp(help);
        window->tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Start));
        QTRY_VERIFY(shownHelp.isNull());
        QTRY_VERIFY(window->newsPane() != nullptr);
        news = qobject_cast<QWebEngineView*>(window->newsPane());
        QVERIFY(news != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(news).contains(QStringLiteral("在线消息页面无法打开")),
                                 30000);
    }
};

QUOBIX_WEBENGINE_TEST_MAIN(WebViewsTest)

#include "web_views_test.moc"
