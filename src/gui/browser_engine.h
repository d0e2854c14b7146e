#pragma once
// The embedded browser as the rest of the desktop program sees it. The browser engine lives
// in a module of its own (quobix_browser, see browser_loader.h) that is loaded the first time
// a web page is shown, so the program starts without the engine, its graphics set-up and its
// hundred megabytes. The module is built on Qt alone: everything it needs of the program
// crosses this interface, as Qt types and callbacks.

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QNetworkCookie;
class QWidget;

namespace quobix {

// The browser of the login window: one view in a profile that keeps nothing on disk.
class LoginBrowser {
public:
    virtual ~LoginBrowser() = default;

    // The view (a QWebEngineView), owned by the parent it was made with.
    virtual QWidget* view() const = 0;
    // Puts a cookie into the browser's store, for pages of `origin`.
    virtual void setCookie(const QNetworkCookie& cookie, const QUrl& origin) = 0;
    virtual void load(const QUrl& url) = 0;
    // The page on screen as its scripts have left it: its address and its document's markup,
    // handed to `done` on the GUI thread once the renderer has it. Not called when the
    // browser goes first.
    virtual void readPage(std::function<void(const QUrl& url, const QString& html)> done) = 0;
};

struct LoginBrowserHooks {
    // Whether the view may go to `url` when the page itself navigates its main frame.
    std::function<bool(const QUrl& url)> mayOpen;
    // Every cookie the browser's store gains or drops, as it happens.
    std::function<void(const QNetworkCookie& cookie)> cookieAdded;
    std::function<void(const QNetworkCookie& cookie)> cookieRemoved;
    // The address of the page in the view, each time it changes.
    std::function<void(const QUrl& url)> urlChanged;
};

class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;

    // A view (a QWebEngineView) that loads `url` and shows `fallbackHtml` in place of a page
    // that fails to load or whose renderer ends. Pages that open a new window keep to the view.
    virtual QWidget* createPageView(const QUrl& url, const QString& fallbackHtml,
                                    QWidget* parent) = 0;

    // The login window's browser, its view a child of `parent`. Destroy it before `parent`.
    virtual std::unique_ptr<LoginBrowser> createLoginBrowser(LoginBrowserHooks hooks,
                                                             QWidget* parent) = 0;
};

// The module's one export: a function of this type under this name, with C linkage. The
// engine it returns lives as long as the program.
using BrowserEngineEntry = BrowserEngine* (*)();
inline constexpr const char* kBrowserEngineEntryName = "quobixBrowserEngine";

}  // namespace quobix
