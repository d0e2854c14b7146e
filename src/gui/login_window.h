#pragma once
// The login browser: the marketplace's own login page in an embedded browser, where the
// seller logs in (or solves a security check) without the program ever seeing a password.
// Its cookies are the shared cookie store's: the store's cookies go into the browser when
// the window opens, and every cookie the browser gains or drops goes into the store at
// once, so the next request without Cookie text carries the login.
//
// The browser keeps nothing on disk of its own (an off-the-record profile); the cookie file
// of the options folder is the one copy of the login that outlives the program.

#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "session/login_cookies.h"

class QLabel;
class QLineEdit;
class QNetworkCookie;
class QPushButton;

namespace quobix {

class LoginBrowser;

inline constexpr const char* kLoginWindowTitle =
    "浏览器（生成数据包前，登陆一下，可以自动匹配属性）";
inline constexpr const char* kLoginWindowNote =
    "1.请勿担心安全问题，本页面是阿里官网网页！\r\n2.如果担心安全问题，建议使用小号或子账号登陆。"
    "\r\n3.登陆成功后，关闭该窗口即可！";
// The button that adds the offers of the page on screen to the Item list.
inline constexpr const char* kAddShownPageCaption = "添加本页宝贝";

// Shown in place of the browser when its module cannot be loaded.
inline constexpr const char* kBrowserMissingText = "浏览器组件无法加载，登陆页面不能打开。";

// The address the window may open: an http or https address ("http://" assumed without a
// scheme); an empty QUrl for anything else, which the window refuses to open.
QUrl loginWindowUrl(const std::string& address);

// A cookie of the store as the browser takes it, with the origin to set it for; and back.
// A cookie the browser reports without a domain is not the store's (std::nullopt).
QNetworkCookie toBrowserCookie(const web::Cookie& cookie);
QUrl browserCookieOrigin(const web::Cookie& cookie);
std::optional<web::Cookie> fromBrowserCookie(const QNetworkCookie& cookie);

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    explicit LoginWindow(web::CookieStore& store, QWidget* parent = nullptr);
    ~LoginWindow() override;

    // Shows `address` in the browser; an address loginWindowUrl refuses leaves it blank.
    // False when refused, or when there is no browser.
    bool navigate(const std::string& address);

    // The browser view (a QWebEngineView); nullptr when the browser could not be loaded.
    QWidget* view() const;
    QLabel* note() const { return m_note; }
    // The address of the page on screen, read-only.
    QLineEdit* addressLine() const { return m_address; }

    // "添加本页宝贝": takes the page on screen as rendered (after its scripts ran) and hands
    // its address and markup to `handler`. Hidden until a handler is set; disabled while
    // `setAddShownPageEnabled(false)` holds (a harvest run) and while a page is being read.
    using ShownPageHandler =
        std::function<void(const std::string& address, const std::string& html)>;
    void setShownPageHandler(ShownPageHandler handler);
    void setAddShownPageEnabled(bool enabled);
    QPushButton* addShownPageButton() const { return m_addShownPage; }

private:
    void addShownPage();
    void refreshAddShownPage();

    web::CookieStore& m_store;
    std::unique_ptr<LoginBrowser> m_browser;
    QLabel* m_note = nullptr;
    QLineEdit* m_address = nullptr;
    QPushButton* m_addShownPage = nullptr;
    ShownPageHandler m_shownPageHandler;
    bool m_addShownPageAllowed = true;
    bool m_readingPage = false;
};

}  // namespace quobix
