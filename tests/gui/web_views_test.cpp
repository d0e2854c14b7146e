// The main window with its real browser panes under the offscreen platform: without a maker
// web server, and with one that cannot be reached, the panes show the local page and never
// a browser error page.

#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "collect/item_list.h"
#include "gui/main_window.h"
#include "gui_test_main.h"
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

class WebViewsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    Options m_options;
    ItemList m_list;
    WizardState m_wizard;
    ScriptedDialogs m_dialogs;

    std::unique_ptr<MainWindow> makeWindow(SettingsFile& settings, const Hosts& hosts) {
        return std::make_unique<MainWindow>(
            MainWindowContext{.options = m_options,
                              .itemList = m_list,
                              .wizard = m_wizard,
                              .settings = settings,
                              .dialogs = m_dialogs,
                              .hosts = hosts,
                              .optionsDir = m_dir.path().toStdString()});
    }

private slots:
    void withoutMakerServerThePanesShowTheLocalPages() {
        SettingsFile settings(std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        auto window = makeWindow(settings, loadHosts(settings));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        auto* news = qobject_cast<QWebEngineView*>(window->newsPane());
        auto* help = qobject_cast<QWebEngineView*>(window->helpPane());
        QVERIFY(news != nullptr);
        QVERIFY(help != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(news).contains(QStringLiteral("暂无在线消息")), 30000);
        window->tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Help));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(help).contains(QStringLiteral("Quobix 使用帮助")), 30000);
    }

    void unreachableMakerServerFallsBackToTheLocalPage() {
        SettingsFile settings(std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        settings.write(kSectionHosts, "maker_web",
                       "http://127.0.0.1:" + std::to_string(closedPort()));
        const Hosts hosts = loadHosts(settings);
        QVERIFY(makerPageUrl(hosts, MakerPage::News).toString().endsWith("/qbx_ali/news.html"));

        auto window = makeWindow(settings, hosts);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* news = qobject_cast<QWebEngineView*>(window->newsPane());
        QVERIFY(news != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(news).contains(QStringLiteral("暂无在线消息")), 30000);
    }
};

QUOBIX_WEBENGINE_TEST_MAIN(WebViewsTest)

#include "web_views_test.moc"
