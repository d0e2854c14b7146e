#include "gui/login_window.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkCookie>
#include <QPointer>
#include <QPushButton>

#include "gui/browser_engine.h"
#include "gui/browser_loader.h"
#include "session/browser_pages.h"

namespace quobix {

namespace {

// The address line over the browser shows the seller where the page they type into comes
// from; everything below it keeps its place relative to the browser.
constexpr int kAddressHeight = 24;
constexpr int kClientWidth = 596;
constexpr int kClientHeight = 471 + kAddressHeight;
constexpr QRect kAddressArea(0, 0, 596, kAddressHeight);
constexpr QRect kBrowserArea(0, kAddressHeight, 596, 384);
constexpr QRect kNoteArea(8, 390 + kAddressHeight, 576, 56);
constexpr QRect kAddShownPageArea(464, 447 + kAddressHeight, 120, 22);

bool isWebAddress(const QUrl& url) {
    return !web::browserAddress(url.toString(QUrl::FullyEncoded).toStdString()).empty();
}

// The login page's own links and pop-ups go only to the web (or a blank page): a page cannot
// send the window to a local file or another program's scheme.
bool mayOpen(const QUrl& url) {
    return isWebAddress(url) || url.scheme() == QLatin1String("about");
}

// The length is passed explicitly, so a zero byte inside a cookie's name or value does not cut it
// short.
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
    // Strict parsing rejects a malformed address instead of repairing it, so what loads is what
    // browserAddress accepted.
    const QUrl url(QString::fromStdString(accepted), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QNetworkCookie toBrowserCookie(const web::Cookie& cookie) {
    QNetworkCookie browser(byteArray(cookie.name), byteArray(cookie.value));
    // A host-only cookie has no domain of its own: the origin it is set for gives its host.
    if (cookie.includeSubdomains) {
        // The leading dot marks a cookie that subdomains share: "example.com" becomes
        // ".example.com", and fromBrowserCookie strips the dot again.
        browser.setDomain(QLatin1Char('.') + QString::fromStdString(cookie.domain));
    }
    browser.setPath(QString::fromStdString(cookie.path.empty() ? "/" : cookie.path));
    browser.setSecure(cookie.secure);
    browser.setHttpOnly(cookie.httpOnly);
    // Zero stands for a session cookie; with no expiration date set, Qt treats the cookie as one.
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
    // Tested after the dot is removed, so a domain of just "." is rejected too.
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

    // The note's text breaks its lines with CR LF; a label breaks lines at LF alone.
    m_note = new QLabel(QString::fromUtf8(kLoginWindowNote).remove(QLatin1Char('\r')), this);
    m_note->setObjectName(QStringLiteral("说明"));
    m_note->setGeometry(kNoteArea);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_note->setWordWrap(true);

    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("地址"));
    m_address->setGeometry(kAddressArea);
    m_address->setReadOnly(true);
    m_address->setFocusPolicy(Qt::ClickFocus);  // selectable for copying, never typed into

    m_addShownPage = new QPushButton(QString::fromUtf8(kAddShownPageCaption), this);
    m_addShownPage->setObjectName(QString::fromUtf8(kAddShownPageCaption));
    m_addShownPage->setGeometry(kAddShownPageArea);
    m_addShownPage->setAutoDefault(false);
    m_addShownPage->hide();
    connect(m_addShownPage, &QPushButton::clicked, this, &LoginWindow::addShownPage);

    BrowserEngine* engine = browserEngine();
    if (engine == nullptr) {
        auto* missing = new QLabel(QString::fromUtf8(kBrowserMissingText), this);
        missing->setGeometry(kBrowserArea);
        missing->setAlignment(Qt::AlignCenter);
        missing->setWordWrap(true);
        return;
    }
    m_browser = engine->createLoginBrowser(
        {.mayOpen = mayOpen,
         .cookieAdded =
             [this](const QNetworkCookie& added) {
                 if (std::optional<web::Cookie> cookie = fromBrowserCookie(added)) {
                     keepBrowserCookie(m_store, std::move(*cookie));
                 }
             },
         .cookieRemoved =
             [this](const QNetworkCookie& removed) {
                 if (std::optional<web::Cookie> cookie = fromBrowserCookie(removed)) {
                     dropBrowserCookie(m_store, *cookie);
                 }
             },
         .urlChanged =
             [this](const QUrl& url) {
                 m_address->setText(url.toString(QUrl::FullyEncoded));
                 m_address->setCursorPosition(0);
             }},
        this);
    m_browser->view()->setGeometry(kBrowserArea);
    // Before any page loads, so that the first request already carries the login.
    for (const web::Cookie& cookie : storedCookies(m_store)) {
        m_browser->setCookie(toBrowserCookie(cookie), browserCookieOrigin(cookie));
    }
}

// Defined here, where LoginBrowser is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
LoginWindow::~LoginWindow() = default;

QWidget* LoginWindow::view() const {
    return m_browser ? m_browser->view() : nullptr;
}

void LoginWindow::setShownPageHandler(ShownPageHandler handler) {
    m_shownPageHandler = std::move(handler);
    m_addShownPage->setVisible(static_cast<bool>(m_shownPageHandler));
    refreshAddShownPage();
}

void LoginWindow::setAddShownPageEnabled(bool enabled) {
    m_addShownPageAllowed = enabled;
    refreshAddShownPage();
}

void LoginWindow::refreshAddShownPage() {
    m_addShownPage->setEnabled(m_browser && m_shownPageHandler && m_addShownPageAllowed &&
                               !m_readingPage);
}

void LoginWindow::addShownPage() {
    if (!m_browser || !m_shownPageHandler || !m_addShownPageAllowed || m_readingPage) {
        return;
    }
    // Set before the read starts, so that even a callback arriving at once leaves the flag
    // cleared.
    m_readingPage = true;
    refreshAddShownPage();
    m_browser->readPage(
        [window = QPointer<LoginWindow>(this)](const QUrl& url, const QString& html) {
            // The window may be destroyed while the page is being read; the QPointer is then null
            // and the result is dropped.
            if (!window) {
                return;
            }
            window->m_readingPage = false;
            window->refreshAddShownPage();
            // Checked again because permission can be withdrawn during the read, for instance when
            // a run locks the list; the page is then discarded.
            if (window->m_addShownPageAllowed) {
                window->m_shownPageHandler(url.toString(QUrl::FullyEncoded).toStdString(),
                                           html.toStdString());
            }
        });
}

bool LoginWindow::navigate(const std::string& address) {
    if (!m_browser) {
        return false;
    }
    const QUrl url = loginWindowUrl(address);
    // A refused address still loads a blank page, replacing whatever was shown before, and the
    // caller gets false.
    m_browser->load(url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : url);
    return !url.isEmpty();
}

}  // namespace quobix
