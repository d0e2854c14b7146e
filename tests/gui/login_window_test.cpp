// The login browser under the offscreen platform with a real browser engine: the cookies a
// page sets (by header and by script) reach the shared store at once, plain requests carry
// them, and they outlive a restart through the owner-only cookie file. The login button
// opens the window at the Login address as the run has left it.

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkCookie>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "collect/item_list.h"
#include "gui/collect_page.h"
#include "gui/item_list_panel.h"
#include "gui/login_window.h"
#include "gui/main_window.h"
#include "gui/run_log_view.h"
#include "gui_test_main.h"
#include "scripted_dialogs.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "support/fake_marketplace.h"
#include "web/cookie_persistence.h"
#include "web/cookie_store.h"
#include "web/page_request.h"

using namespace quobix;
using quobix::test::FakeMarketplace;
using quobix::test::FakeResponse;
using quobix::test::ScriptedDialogs;

namespace {

constexpr int kLoadLimitMs = 30000;

// The browser view's page title, read as the program's own code reads it: without the browser
// engine's API, which this suite does not link.
QString viewTitle(const QWidget* view) {
    return view->property("title").toString();
}

// Whether the browser engine's library is in this process.
bool browserEngineLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

FakeResponse htmlPage(std::string body,
                      std::vector<std::pair<std::string, std::string>> headers = {}) {
    FakeResponse response;
    response.body = std::move(body);
    response.contentType = "text/html; charset=utf-8";
    response.headers = std::move(headers);
    return response;
}

// What a plain page request to the marketplace sends as its Cookie line.
std::string cookieLineOfAPlainRequest(FakeMarketplace& market) {
    market.clearRequests();
    web::PageRequest request;
    request.url = market.origin() + "/check";
    web::fetch(request);
    const auto seen = market.requestsTo("/check");
    return seen.empty() ? std::string("<no request>") : seen.front().header("Cookie");
}

bool holds(const std::string& cookieLine, const std::string& pair) {
    for (std::size_t start = 0; start <= cookieLine.size();) {
        std::size_t end = cookieLine.find("; ", start);
        if (end == std::string::npos) {
            end = cookieLine.size();
        }
        if (cookieLine.compare(start, end - start, pair) == 0) {
            return true;
        }
        start = end + 2;
    }
    return false;
}

}  // namespace

class LoginWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() { web::CookieStore::system().clear(); }
    void cleanup() { web::CookieStore::system().clear(); }

    // First of the suite: the program starts without the browser engine and loads it when a
    // window needs it.
    void theBrowserEngineLoadsWhenTheWindowOpens() {
        QVERIFY(!browserEngineLoaded());
        LoginWindow window(web::CookieStore::system());
        QVERIFY(window.view() != nullptr);
        QCOMPARE(window.view()->metaObject()->className(), "QWebEngineView");
        QVERIFY(browserEngineLoaded());
    }

    void onlyWebAddressesAreOpened() {
        QCOMPARE(loginWindowUrl("https://login.1688.com/"), QUrl("https://login.1688.com/"));
        QCOMPARE(loginWindowUrl(" detail.1688.com/offer/1.html "),
                 QUrl("http://detail.1688.com/offer/1.html"));
        for (const char* refused : {"", "file:///etc/passwd", "javascript:alert(1)",
                                    "ftp://example.com/", "http://", "data:text/html,x"}) {
            QVERIFY2(loginWindowUrl(refused).isEmpty(), refused);
        }
        LoginWindow window(web::CookieStore::system());
        QVERIFY(!window.navigate("file:///etc/passwd"));
        QCOMPARE(window.view()->property("url").toUrl(), QUrl("about:blank"));
    }

    void cookiesCrossBetweenStoreAndBrowserUnchanged() {
        web::Cookie hostOnly{.domain = "127.0.0.1", .path = "/m", .name = "a", .value = "1"};
        web::Cookie wide{.domain = "1688.com",
                         .includeSubdomains = true,
                         .secure = true,
                         .httpOnly = true,
                         .expires = 2000000000,
                         .name = "cna",
                         .value = "x=y"};
        for (const web::Cookie& cookie : {hostOnly, wide}) {
            QNetworkCookie browser = toBrowserCookie(cookie);
            // The browser reports a host-only cookie with its host as the domain.
            if (!cookie.includeSubdomains) {
                QVERIFY(browser.domain().isEmpty());
                browser.setDomain(browserCookieOrigin(cookie).host());
            }
            QCOMPARE(fromBrowserCookie(browser), std::optional<web::Cookie>(cookie));
        }
        QCOMPARE(browserCookieOrigin(wide), QUrl("https://1688.com/"));
        QVERIFY(!fromBrowserCookie(QNetworkCookie("n", "v")).has_value());
    }

    void pageCookiesReachRequestsAndOutliveARestart() {
        FakeMarketplace market;
        market.serve("/login", htmlPage("<html><body><script>"
                                        "document.cookie = 'script=j1; path=/; max-age=3600';"
                                        "document.cookie = 'seed=; path=/; max-age=0';"
                                        "document.title = 'loaded';"
                                        "</script></body></html>",
                                        {{"Set-Cookie", "server=s1; Path=/; HttpOnly"}}));
        market.serve("/check", htmlPage("ok"));
        QTemporaryDir options;
        QVERIFY(options.isValid());
        const std::filesystem::path cookieFile = web::cookieFilePath(options.path().toStdString());

        web::CookieStore& store = web::CookieStore::system();
        store.set(web::Cookie{.domain = "127.0.0.1", .name = "seed", .value = "from-store"});
        {
            web::CookiePersistence persistence(store, cookieFile, std::chrono::milliseconds(50));
            LoginWindow window(store);
            window.show();
            QVERIFY(window.navigate(market.origin() + "/login"));
            QTRY_COMPARE_WITH_TIMEOUT(viewTitle(window.view()), QStringLiteral("loaded"),
                                      kLoadLimitMs);
            // The seller sees where the page comes from, and cannot type over it.
            QCOMPARE(window.addressLine()->text(),
                     QString::fromStdString(market.origin() + "/login"));
            QVERIFY(window.addressLine()->isReadOnly());
            QVERIFY(window.addressLine()->isVisible());

            // The store's cookie went into the browser before the page was asked for.
            QCOMPARE(market.requestsTo("/login").at(0).header("Cookie"), "seed=from-store");
            // What the page set (HttpOnly included) and dropped is in the store at once.
            QTRY_VERIFY_WITH_TIMEOUT(
                holds(store.cookieTextFor(market.origin() + "/"), "script=j1") &&
                    !holds(store.cookieTextFor(market.origin() + "/"), "seed=from-store"),
                kLoadLimitMs);
            const std::string line = cookieLineOfAPlainRequest(market);
            QVERIFY2(holds(line, "server=s1") && holds(line, "script=j1"), line.c_str());
            QVERIFY2(!holds(line, "seed=from-store"), line.c_str());
        }

        struct stat info {};
        QCOMPARE(::stat(cookieFile.c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);

        // A new program run: an empty store, filled from the file.
        store.clear();
        QCOMPARE(web::loadCookieFile(store, cookieFile), std::size_t(2));
        const std::string line = cookieLineOfAPlainRequest(market);
        QVERIFY2(holds(line, "server=s1") && holds(line, "script=j1"), line.c_str());
    }

    void loginButtonOpensTheLoginAddressAsTheRunLeftIt() {
        FakeMarketplace market;
        market.serve("/", htmlPage("<title>login page</title><h3>账号登录</h3>"
                                   "<p>账号 <input name='u'></p><p>密码 <input type='password' "
                                   "name='p'></p><button>登录</button>"));
        market.serve("/offer/100002.html", htmlPage("<title>security check</title>"));
        QTemporaryDir dir;
        SettingsFile settings(std::filesystem::path(dir.path().toStdString()) / "options.ini");
        Options options;
        ItemList list;
        ScriptedDialogs dialogs;
        Hosts hosts;
        hosts.set(HostKey::Login, market.origin());
        MainWindow window(MainWindowContext{.options = options,
                                            .itemList = list,
                                            .settings = settings,
                                            .dialogs = dialogs,
                                            .hosts = hosts,
                                            .optionsDir = dir.path().toStdString(),
                                            .webPanes = createPlainPane,
                                            .trayAvailable = [] { return true; },
                                            .desktop = dir.path().toStdString()});
        LoginAddress& loginAddress = window.loginAddress();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QStringList titles;
        const auto pressLoginButton = [&] {
            dialogs.dialogHandlers.enqueue([&](QDialog& dialog) {
                auto* login = qobject_cast<LoginWindow*>(&dialog);
                QVERIFY(login != nullptr);
                QCOMPARE(login->windowTitle(), QString::fromUtf8(kLoginWindowTitle));
                QVERIFY(login->isModal());
                QCOMPARE(login->parentWidget(), &window);
                // The browser and the note as they always were, under the address line.
                QCOMPARE(login->size(), QSize(596, 471 + 24));
                QCOMPARE(login->addressLine()->geometry(), QRect(0, 0, 596, 24));
                QCOMPARE(login->view()->geometry(), QRect(0, 24, 596, 384));
                QCOMPARE(login->note()->geometry(), QRect(8, 390 + 24, 576, 56));
                QCOMPARE(login->note()->text(),
                         QString::fromUtf8(kLoginWindowNote).remove(QLatin1Char('\r')));
                QTRY_VERIFY_WITH_TIMEOUT(!viewTitle(login->view()).isEmpty() &&
                                             !viewTitle(login->view()).startsWith("127.0.0.1"),
                                         kLoadLimitMs);
                // QUOBIX_SHOTS=DIR keeps a picture of the window over the login page.
                const QString shots = qEnvironmentVariable("QUOBIX_SHOTS");
                if (titles.isEmpty() && !shots.isEmpty()) {
                    QVERIFY(QDir().mkpath(shots));
                    // The page's first frame comes after its title; without a display the
                    // engine may draw none, and the picture shows the window around it.
                    const auto pageDrawn = [&] {
                        const QImage page = login->view()->grab().toImage();
                        for (int y = 0; y < page.height(); ++y) {
                            for (int x = 0; x < page.width(); ++x) {
                                if (page.pixel(x, y) != page.pixel(0, 0)) {
                                    return true;
                                }
                            }
                        }
                        return false;
                    };
                    if (!QTest::qWaitFor(pageDrawn, 5000)) {
                        qWarning("login-window.png: the engine drew no page here");
                    }
                    QVERIFY(login->grab().save(shots + QStringLiteral("/login-window.png")));
                }
                titles.append(viewTitle(login->view()));
                dialog.reject();
            });
            QVERIFY(window.loginButton()->isEnabled());
            window.loginButton()->click();
        };

        // First use: the login page, which the Login address now holds.
        pressLoginButton();
        QCOMPARE(loginAddress.stored(), market.origin() + "/");
        // A worker met the security check: the button shows that item's page...
        loginAddress.set(market.origin() + "/offer/100002.html");
        pressLoginButton();
        pressLoginButton();
        // ...until a run start that opens the window points it back at the login page.
        loginAddress.resetToLoginPage(hosts);
        pressLoginButton();

        QCOMPARE(dialogs.dialogsRun, 4);
        QCOMPARE(titles,
                 QStringList({"login page", "security check", "security check", "login page"}));
    }

    void addShownPageAddsTheOffersTheScriptsWrote() {
        // A search page whose offers a script writes in after the page has loaded, as today's
        // search pages do: the page as served holds none.
        FakeMarketplace market;
        market.serve("/", htmlPage(test::readFixture("listing/offers/scripted_search.html")));
        market.serve("/offer/612345678901.html",
                     htmlPage("<title>车载数据线</title><a href=\"//detail.1688.com/offer/"
                              "640403293059.html\">推荐</a>"));
        QTemporaryDir dir;
        SettingsFile settings(std::filesystem::path(dir.path().toStdString()) / "options.ini");
        Options options;
        ItemList list;
        list.append(ItemRow{"已有", "", "", "100001"});
        ScriptedDialogs dialogs;
        Hosts hosts;
        hosts.set(HostKey::Login, market.origin());
        hosts.set(HostKey::Detail, market.origin());
        MainWindow window(MainWindowContext{.options = options,
                                            .itemList = list,
                                            .settings = settings,
                                            .dialogs = dialogs,
                                            .hosts = hosts,
                                            .optionsDir = dir.path().toStdString(),
                                            .webPanes = createPlainPane,
                                            .trayAvailable = [] { return true; },
                                            .desktop = dir.path().toStdString()});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto offerAddress = [&](const std::string& id) {
            return market.origin() + "/offer/" + id + ".html";
        };

        dialogs.dialogHandlers.enqueue([&](QDialog& dialog) {
            auto* login = qobject_cast<LoginWindow*>(&dialog);
            QVERIFY(login != nullptr);
            QPushButton* add = login->addShownPageButton();
            QCOMPARE(add->text(), QString::fromUtf8(kAddShownPageCaption));
            QVERIFY(add->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(viewTitle(login->view()), QStringLiteral("ready"),
                                      kLoadLimitMs);
            QVERIFY(add->isEnabled());
            add->click();
            QTRY_COMPARE_WITH_TIMEOUT(list.rowCount(), std::size_t{3}, kLoadLimitMs);

            // On an offer page, that offer alone.
            login->navigate(offerAddress("612345678901"));
            QTRY_COMPARE_WITH_TIMEOUT(viewTitle(login->view()), QStringLiteral("车载数据线"),
                                      kLoadLimitMs);
            QTRY_VERIFY(add->isEnabled());
            add->click();
            QTRY_COMPARE_WITH_TIMEOUT(list.rowCount(), std::size_t{4}, kLoadLimitMs);
            dialog.reject();
        });
        window.loginButton()->click();
        QCOMPARE(dialogs.dialogsRun, 1);

        QCOMPARE(list.rows(),
                 (std::vector<ItemRow>{
                     {"已有", "", "", "100001"},
                     {"数据线", "1.71", offerAddress("655301231234"), "655301231234"},
                     {"快充数据线", "12.50", offerAddress("640403293059"), "640403293059"},
                     {"车载数据线", "", offerAddress("612345678901"), "612345678901"},
                 }));
        QCOMPARE(window.collectPage()->itemList()->countLabel()->text(), QStringLiteral("4"));
        // The log's lines arrive queued, after the rows: wait for them.
        const auto logHas = [&](const QString& text) {
            return window.collectPage()->runLog()->toPlainText().contains(text);
        };
        QTRY_VERIFY(logHas(QString::fromStdString("  正在读取本页宝贝：" + market.origin() + "/")));
        // Each page counts the rows it added, not the rows the list held before.
        QTRY_VERIFY(logHas(QStringLiteral("  线程：1  读取成功，成功提取了：  2  个宝贝")));
        QTRY_VERIFY(logHas(QStringLiteral("  线程：1  读取成功，成功提取了：  1  个宝贝")));

        // During a harvest run the list is locked, and the button with it.
        list.setLocked(true);
        dialogs.dialogHandlers.enqueue([&](QDialog& dialog) {
            auto* login = qobject_cast<LoginWindow*>(&dialog);
            QVERIFY(login != nullptr);
            QVERIFY(!login->addShownPageButton()->isEnabled());
            // The run ends while the window is open: the button comes back.
            list.setLocked(false);
            QTRY_VERIFY(login->addShownPageButton()->isEnabled());
            dialog.reject();
        });
        window.loginButton()->click();
        QCOMPARE(dialogs.dialogsRun, 2);
    }
};

QUOBIX_WEBENGINE_TEST_MAIN(LoginWindowTest)

#include "login_window_test.moc"
