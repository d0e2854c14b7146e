// The browser module: the program's browser views on Qt WebEngine. Built as a module the
// program loads when it first shows a web page; it uses Qt alone, never the program's own
// code, and the link refuses any symbol it would have to find in the program.

#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "gui/browser_engine.h"

namespace quobix {
namespace {

// A view that replaces any failed load with the page it was given for that case.
class PageView : public QWebEngineView {
public:
    PageView(const QUrl& url, QString fallbackHtml, QWidget* parent)
        : QWebEngineView(parent), m_fallbackHtml(std::move(fallbackHtml)) {
        connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
            if (!ok && !m_showingFallback) {
                showFallback();
            }
        });
        connect(this, &QWebEngineView::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus, int) { showFallback(); });
        load(url);
    }

protected:
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType) override { return this; }

private:
    void showFallback() {
        m_showingFallback = true;
        setHtml(m_fallbackHtml);
    }

    QString m_fallbackHtml;
    bool m_showingFallback = false;
};

// The login page's links and pop-ups stay in its one view, and go only where the program
// allows.
class LoginPage : public QWebEnginePage {
public:
    LoginPage(QWebEngineProfile* profile, std::function<bool(const QUrl&)> mayOpen, QObject* parent)
        : QWebEnginePage(profile, parent), m_mayOpen(std::move(mayOpen)) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || m_mayOpen(url);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

private:
    std::function<bool(const QUrl&)> m_mayOpen;
};

class WebEngineLoginBrowser : public LoginBrowser {
public:
    WebEngineLoginBrowser(LoginBrowserHooks hooks, QWidget* parent)
        // No storage name: a profile that keeps nothing on disk.
        : m_profile(new QWebEngineProfile(parent)), m_view(new QWebEngineView(parent)) {
        m_view->setPage(new LoginPage(m_profile, std::move(hooks.mayOpen), m_view));
        QWebEngineCookieStore* cookies = m_profile->cookieStore();
        QObject::connect(cookies, &QWebEngineCookieStore::cookieAdded, m_view,
                         std::move(hooks.cookieAdded));
        QObject::connect(cookies, &QWebEngineCookieStore::cookieRemoved, m_view,
                         std::move(hooks.cookieRemoved));
        if (hooks.urlChanged) {
            QObject::connect(m_view, &QWebEngineView::urlChanged, m_view,
                             std::move(hooks.urlChanged));
        }
    }

    ~WebEngineLoginBrowser() override {
        // The page must go before its profile.
        delete m_view;
        delete m_profile;
    }

    QWidget* view() const override { return m_view; }

    void setCookie(const QNetworkCookie& cookie, const QUrl& origin) override {
        m_profile->cookieStore()->setCookie(cookie, origin);
    }

    void load(const QUrl& url) override { m_view->setUrl(url); }

    void readPage(std::function<void(const QUrl& url, const QString& html)> done) override {
        QWebEnginePage* page = m_view->page();
        page->toHtml(
            [url = page->url(), done = std::move(done)](const QString& html) { done(url, html); });
    }

private:
    QWebEngineProfile* m_profile;
    QWebEngineView* m_view;
};

class WebEngineBrowser : public BrowserEngine {
public:
    QWidget* createPageView(const QUrl& url, const QString& fallbackHtml,
                            QWidget* parent) override {
        return new PageView(url, fallbackHtml, parent);
    }

    std::unique_ptr<LoginBrowser> createLoginBrowser(LoginBrowserHooks hooks,
                                                     QWidget* parent) override {
        return std::make_unique<WebEngineLoginBrowser>(std::move(hooks), parent);
    }
};

}  // namespace
}  // namespace quobix

extern "C" Q_DECL_EXPORT quobix::BrowserEngine* quobixBrowserEngine() {
    static quobix::WebEngineBrowser engine;
    return &engine;
}
