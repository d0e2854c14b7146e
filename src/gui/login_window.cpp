#include "gui/login_window.h"

#include <QDateTime>
#include <QLabel>
#include <QNetworkCookie>
#include <QWebEngineCookieStore>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "web/browser_address.h"

namespace quobix {

namespace {

constexpr int kClientWidth = 596;
constexpr int kClientHeight = 471;
constexpr QRect kBrowserArea(0, 0, 596, 384);
constexpr QRect kNoteArea(8, 390, 576, 56);

bool isWebAddress(const QUrl& url) {
    return !web::browserAddress(url.toString(QUrl::FullyEncoded).toStdString()).empty();
}

// The login page's own links and pop-ups stay in this one window, and only on the web: a
// page cannot send the window to a local file or another program's scheme.
class LoginPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return !isMainFrame || isWebAddress(url) || url.scheme() == QLatin1String("about");
    }
    QWebEnginePage* createWindow(WebWindowType) override { return this; }
};

std::string bytes(const QByteArray& array) {
    return std::string(array.constData(), static_cast<std::size_t>(array.size()));
}

QByteArray byteArray(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QUrl loginWindowUrl(const std::string& address) {
    const std::string accepted = web::browserAddress(address, /*assumeHttp=*/true);
    if (accepted.empty()) {
        return {};
    }
    const QUrl url(QString::fromStdString(accepted), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QNetworkCookie toBrowserCookie(const web::Cookie& cookie) {
    QNetworkCookie browser(byteArray(cookie.name), byteArray(cookie.value));
    // A host-only cookie has no domain of its own: the origin it is set for gives its host.
    if (cookie.includeSubdomains) {
        browser.setDomain(QLatin1Char('.') + QString::fromStdString(cookie.domain));
    }
    browser.setPath(QString::fromStdString(cookie.path.empty() ? "/" : cookie.path));
    browser.setSecure(cookie.secure);
    browser.setHttpOnly(cookie.httpOnly);
    if (cookie.expires != 0) {
        browser.setExpirationDate(QDateTime::fromSecsSinceEpoch(cookie.expires, Qt::UTC));
    }
    return browser;
}

QUrl browserCookieOrigin(const web::Cookie& cookie) {
    QUrl origin;
    origin.setScheme(cookie.secure ? QStringLiteral("https") : QStringLiteral("http"));
    origin.setHost(QString::fromStdString(cookie.domain));
    origin.setPath(QStringLiteral("/"));
    return origin;
}

std::optional<web::Cookie> fromBrowserCookie(const QNetworkCookie& browser) {
    QString domain = browser.domain();
    web::Cookie cookie;
    if (domain.startsWith(QLatin1Char('.'))) {
        cookie.includeSubdomains = true;
        domain.remove(0, 1);
    }
    if (domain.isEmpty() || browser.name().isEmpty()) {
        return std::nullopt;
    }
    cookie.domain = domain.toLower().toStdString();
    cookie.path = browser.path().isEmpty() ? std::string("/") : browser.path().toStdString();
    cookie.secure = browser.isSecure();
    cookie.httpOnly = browser.isHttpOnly();
    cookie.expires = browser.isSessionCookie() ? 0 : browser.expirationDate().toSecsSinceEpoch();
    cookie.name = bytes(browser.name());
    cookie.value = bytes(browser.value());
    return cookie;
}

LoginWindow::LoginWindow(web::CookieStore& store, QWidget* parent)
    : QDialog(parent), m_store(store) {
    setObjectName(QStringLiteral("登陆窗口"));
    setWindowTitle(QString::fromUtf8(kLoginWindowTitle));
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);

    // No storage name: a profile that keeps nothing on disk.
    m_profile = new QWebEngineProfile(this);
    m_view = new QWebEngineView(this);
    m_view->setPage(new LoginPage(m_profile, m_view));
    m_view->setGeometry(kBrowserArea);

    // The note's text breaks its lines with CR LF; a label breaks lines at LF alone.
    m_note = new QLabel(QString::fromUtf8(kLoginWindowNote).remove(QLatin1Char('\r')), this);
    m_note->setObjectName(QStringLiteral("说明"));
    m_note->setGeometry(kNoteArea);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_note->setWordWrap(true);

    QWebEngineCookieStore* browserCookies = m_profile->cookieStore();
    connect(browserCookies, &QWebEngineCookieStore::cookieAdded, this,
            [this](const QNetworkCookie& added) {
                if (std::optional<web::Cookie> cookie = fromBrowserCookie(added)) {
                    m_store.set(std::move(*cookie));
                }
            });
    connect(browserCookies, &QWebEngineCookieStore::cookieRemoved, this,
            [this](const QNetworkCookie& removed) {
                if (std::optional<web::Cookie> cookie = fromBrowserCookie(removed)) {
                    m_store.removeIfUnchanged(*cookie);
                }
            });
    // Before any page loads, so that the first request already carries the login.
    for (const web::Cookie& cookie : m_store.cookies()) {
        browserCookies->setCookie(toBrowserCookie(cookie), browserCookieOrigin(cookie));
    }
}

LoginWindow::~LoginWindow() {
    // The page must go before its profile.
    delete m_view;
    m_view = nullptr;
}

bool LoginWindow::navigate(const std::string& address) {
    const QUrl url = loginWindowUrl(address);
    if (url.isEmpty()) {
        m_view->setUrl(QUrl(QStringLiteral("about:blank")));
        return false;
    }
    m_view->setUrl(url);
    return true;
}

}  // namespace quobix
