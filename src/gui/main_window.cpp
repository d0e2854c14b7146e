#include "gui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "gui/address_bar.h"
#include "gui/brand_word_fetch.h"
#include "gui/collect_page.h"
#include "gui/deferred_pane.h"
#include "gui/dialog_provider.h"
#include "gui/generation_wizard.h"
#include "gui/harvest_controller.h"
#include "gui/item_list_keeper.h"
#include "gui/login_window.h"
#include "gui/mode_banner.h"
#include "gui/options_page.h"
#include "gui/run_log_view.h"
#include "gui/source_check_page.h"
#include "gui/window_geometry.h"
#include "session/collecting.h"
#include "session/harvests.h"
#include "session/item_rows.h"
#include "session/remembered_view.h"
#include "shell/desktop_folder.h"
#include "shell/settings_file.h"

namespace quobix {
namespace {

const char* kStartText =
    "1、Quobix能批量复制(备份)阿里巴巴网站宝贝，让广大店主快速开店，每秒钟复制1-"
    "5个宝贝，快速稳定，让您把更多的时间放在如何发展店铺上。\r\n"
    "\r\n"
    "2、阿里巴巴宝贝复制，操作简便：地址栏中输入被下载宝贝或店铺或分类的地址，点击“添加到列表”，再"
    "点击“生成数据包”便可下载完整宝贝信息,"
    "支持将图片下载到本地电脑。具体使用帮助请点软件开始页右边链接或点软件上方菜单中的帮助。\r\n"
    "\r\n"
    "3、使用协议：一旦使用本软件产品，即表示同意接受协议，包括：复制下来的宝贝仅能用于研究学习之用"
    "，不得存在侵权行为，需遵守阿里、淘宝网相关规定等，具体使用协议见使用帮助。";

const char* kOptionsBannerText = "可以对采集的一些信息进行设置";

const char* kOptionsTabTitle = "配置";

// The news pane when no news server is set: what the seller sees, and the Run log line that
// tells whoever sets the program up.
const char* kNoNewsHtml = "<h3>Quobix V2.20</h3><p>暂无在线消息。</p>";
const char* kNoNewsServerLog =
    " 没有设置在线消息的地址（options.ini 的 [hosts] 一节 maker_web），开始页不显示在线消息。";

struct ToolbarButton {
    Glyph glyph;
    const char* caption;
};

constexpr ToolbarButton kToolbarButtons[] = {
    {Glyph::StartPage, "开始页面"}, {Glyph::Single, "单个采集"},  {Glyph::Listing, "列表采集"},
    {Glyph::Shop, "店铺采集"},      {Glyph::Options, "下载配置"}, {Glyph::Help, "使用帮助"},
    {Glyph::Exit, "退出系统"},
};

struct ModeButton {
    Glyph glyph;
    CollectionMode mode;
};

constexpr ModeButton kModeButtons[] = {
    {Glyph::Single, CollectionMode::Single},
    {Glyph::Listing, CollectionMode::Listing},
    {Glyph::Shop, CollectionMode::Shop},
};

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The tray's tool tip is cut at 127 characters, the tightest limit among the desktop systems
// (Windows); one limit everywhere makes the tool tip read the same on every system.
constexpr int kTrayToolTipLimit = 127;

}  // namespace

MainWindow::MainWindow(const MainWindowContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_exitHandler([] { QCoreApplication::exit(0); }) {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromUtf8(kMainWindowTitle));
    setWindowIcon(applicationIcon());
    // No toolbar-hiding menu on a right click: the toolbar is the program's main control.
    setContextMenuPolicy(Qt::NoContextMenu);

    buildToolbar();

    m_banner = new ModeBanner;
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("选择夹"));
    m_collectPage =
        new CollectPage(m_context.itemList, m_context.dialogs, m_context.optionsDir, m_tabs);
    m_optionsPage =
        new OptionsPage(m_context.options, m_context.settings, m_context.dialogs, m_tabs);
    m_tabs->addTab(buildStartPage(), QStringLiteral("开始"));
    m_tabs->addTab(m_collectPage, QStringLiteral("采集"));
    // The settings scroll on a low screen: their height never sets the window's least height.
    auto* optionsScroll = new QScrollArea(m_tabs);
    optionsScroll->setFrameShape(QFrame::NoFrame);
    optionsScroll->setWidgetResizable(true);
    optionsScroll->setWidget(m_optionsPage);
    m_tabs->addTab(optionsScroll, QString::fromUtf8(kOptionsTabTitle));
    connect(m_optionsPage, &OptionsPage::unsavedChangesChanged, this,
            &MainWindow::showOptionsTabMark);
    m_tabs->addTab(buildHelpPage(), QStringLiteral("帮助"));
    m_sourceCheckPage =
        new SourceCheckPage(m_context.optionsDir, m_context.hosts, m_context.options, m_tabs);
    m_tabs->addTab(m_sourceCheckPage, QString::fromUtf8(kSourceCheckTabTitle));
    m_collectPage->runLog()->setDialogProvider(&m_context.dialogs);

    m_loginButton = new QToolButton(m_tabs);
    m_loginButton->setObjectName(QStringLiteral("登陆按钮"));
    // The run log sends the seller to "the IE icon" when a run pauses: a browser picture they
    // can find, with the word beside it so that a first-time seller finds the login at all.
    m_loginButton->setText(QStringLiteral("登录"));
    m_loginButton->setIcon(browserIcon());
    m_loginButton->setIconSize(QSize(20, 20));
    m_loginButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_loginButton->setToolTip(QStringLiteral("登陆窗口"));
    m_loginButton->setAutoRaise(true);
    connect(m_loginButton, &QToolButton::clicked, this, [this] {
        emit loginRequested();
        openLoginWindow(loginAddress().current(m_context.hosts));
    });
    m_tabs->setCornerWidget(m_loginButton, Qt::TopRightCorner);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_banner);
    layout->addWidget(m_tabs, 1);
    setCentralWidget(central);

    m_versionLabel = new QLabel(QString::fromUtf8(kVersionText));
    statusBar()->addWidget(m_versionLabel);

    buildTray();

    // The Item list as it was when the program last ended; kept from here on. Without an
    // options folder it is kept nowhere.
    if (!m_context.optionsDir.empty()) {
        m_itemListKeeper = std::make_unique<ItemListKeeper>(
            m_context.itemList, m_context.optionsDir, m_context.dialogs, this);
    }
    m_harvest = std::make_unique<HarvestController>(HarvestControllerContext{
        .window = *this,
        .page = *m_collectPage,
        .list = m_context.itemList,
        .options = m_context.options,
        .dialogs = m_context.dialogs,
        .hosts = m_context.hosts,
        .desktop = m_context.desktop.empty() ? desktopFolder() : m_context.desktop,
        .optionsDir = m_context.optionsDir,
        .saveList = [keeper = m_itemListKeeper.get()] { return !keeper || keeper->save(); },
        .settleOptions = [page = m_optionsPage] { return page->settleUnsavedChanges(); },
        // A path that cannot be kept is chosen again next time; nothing to trouble the
        // seller with now.
        .packagePathChosen =
            [this](const std::string& path) {
                static_cast<void>(rememberSavePath(m_context.settings, path));
            }});
    m_addressBar = std::make_unique<AddressBar>(AddressBarContext{.window = *this,
                                                                  .page = *m_collectPage,
                                                                  .list = m_context.itemList,
                                                                  .dialogs = m_context.dialogs,
                                                                  .hosts = m_context.hosts,
                                                                  .options = m_context.options});
    // A finished run (or one stopped with packaging) empties the Address buffer.
    connect(m_harvest.get(), &HarvestController::packageFinished, m_addressBar.get(),
            &AddressBar::clearBuffer);

    if (makerPageUrl(m_context.hosts, MakerPage::News).isEmpty()) {
        runLog().log(kNoNewsServerLog);
    }
    placeOnScreen();
    showPage(Tab::Start, Glyph::StartPage, {});
    restoreRememberedView();
}

void MainWindow::restoreRememberedView() {
    const Result<SettingsValues> values = m_context.settings.values();
    if (!values) {
        return;
    }
    const RememberedView view = readRememberedView(*values);
    if (view.mode) {
        m_addressBar->switchMode(*view.mode);
    }
    if (!view.savePath.empty()) {
        m_harvest->restorePackagePath(view.savePath);
    }
}

MainWindow::~MainWindow() {
    saveWindowPlacement();
    // The fetch delivers to the run, and the run's workers report to the widgets: both end
    // while everything they reach is still there.
    m_brandWordFetch.reset();
    m_addressBar.reset();
    m_harvest.reset();
    m_itemListKeeper.reset();
}

void MainWindow::buildToolbar() {
    m_toolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, m_toolbar);

    for (const ToolbarButton& button : kToolbarButtons) {
        QAction* action =
            m_toolbar->addAction(toolbarIcon(button.glyph), QString::fromUtf8(button.caption));
        m_toolbarActions.emplace_back(button.glyph, action);
        switch (button.glyph) {
            case Glyph::StartPage:
                connect(action, &QAction::triggered, this,
                        [this] { showPage(Tab::Start, Glyph::StartPage, {}); });
                break;
            case Glyph::Single:
            case Glyph::Listing:
            case Glyph::Shop:
                connect(action, &QAction::triggered, this,
                        [this, glyph = button.glyph] { switchCollectionMode(glyph); });
                break;
            case Glyph::Options:
                connect(action, &QAction::triggered, this, [this] {
                    showPage(Tab::Options, Glyph::Options, QString::fromUtf8(kOptionsBannerText));
                });
                break;
            case Glyph::Help:
                connect(action, &QAction::triggered, this,
                        [this] { showPage(Tab::Help, Glyph::Help, {}); });
                break;
            case Glyph::Exit:
                connect(action, &QAction::triggered, this, &MainWindow::requestExit);
                break;
        }
    }
}

QWidget* MainWindow::buildStartPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("开始"));
    m_startText = new QPlainTextEdit(page);
    m_startText->setReadOnly(true);
    // The document keeps paragraphs with line feeds; the text itself is written with CR LF.
    m_startText->setPlainText(
        QString::fromUtf8(kStartText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_newsPane = makerPane(MakerPage::News);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(m_startText, 1);
    layout->addWidget(m_newsPane, 1);
    return page;
}

QWidget* MainWindow::buildHelpPage() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("帮助"));
    m_helpPane = makerPane(MakerPage::Help);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_helpPane);
    return page;
}

DeferredPane* MainWindow::makerPane(MakerPage page) {
    const QUrl url = makerPageUrl(m_context.hosts, page);
    if (page == MakerPage::News && url.isEmpty()) {
        // Nothing to fetch: the seller is told there is no news, and no more (the Run log
        // says which setting is missing).
        return new DeferredPane([](QWidget* parent) {
            auto* view = new QTextBrowser(parent);
            view->setObjectName(QStringLiteral("NewsView"));
            view->setHtml(QString::fromUtf8(kNoNewsHtml));
            return view;
        });
    }
    // A browser pane starts the browser engine: not before the seller looks at the page.
    // With a page to load the pane is a browser view: a window of its own keeps the browser's
    // drawing out of the main window's.
    return new DeferredPane(
        [factory = m_context.webPanes, url, page](QWidget* parent) {
            return factory(page, url, parent);
        },
        url.isEmpty() ? DeferredPane::Hosting::InPlace : DeferredPane::Hosting::OwnWindow);
}

void MainWindow::placeOnScreen() {
    std::optional<WindowPlacement> saved;
    if (!m_context.optionsDir.empty()) {
        saved = readWindowPlacement(m_context.optionsDir / kWindowStateFileName);
    }
    const QScreen* screen = saved ? QGuiApplication::screenAt(saved->geometry.center()) : nullptr;
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect placed =
        windowGeometryOn(area, saved ? std::optional<QRect>(saved->geometry) : std::nullopt);
    resize(placed.size());
    move(placed.topLeft());
    if (saved && saved->maximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void MainWindow::saveWindowPlacement() const {
    if (m_context.optionsDir.empty()) {
        return;
    }
    // A window that cannot keep its place opens at the first start's place next time; there
    // is nothing the seller could do about it now.
    const bool normalState = !isMaximized() && !isMinimized();
    static_cast<void>(writeWindowPlacement(
        m_context.optionsDir / kWindowStateFileName,
        {normalState ? QRect(pos(), size()) : normalGeometry(), isMaximized()}));
}

void MainWindow::showOptionsTabMark(bool unsaved) {
    const QString title = QString::fromUtf8(kOptionsTabTitle);
    m_tabs->setTabText(static_cast<int>(Tab::Options), unsaved ? title + QLatin1Char('*') : title);
}

QWidget* MainWindow::newsPane() const {
    return m_newsPane->content();
}

QWidget* MainWindow::helpPane() const {
    return m_helpPane->content();
}

void MainWindow::buildTray() {
    m_systemMenu = new QMenu(QStringLiteral("系统菜单"), this);
    m_systemMenu->setObjectName(QStringLiteral("系统菜单"));
    m_systemMenu->addAction(QStringLiteral("退出程序"), this, &MainWindow::requestExit);

    m_tray = new QSystemTrayIcon(windowIcon(), this);
    m_tray->setToolTip(windowTitle().left(kTrayToolTipLimit));
    m_tray->setContextMenu(m_systemMenu);
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick) {
                    restoreFromTray();
                }
#ifndef Q_OS_WIN
                // Status-notifier trays report one activation and no double click; without
                // this the hidden window could not be brought back there.
                if (reason == QSystemTrayIcon::Trigger) {
                    restoreFromTray();
                }
#endif
            });
}

void MainWindow::loadSettings() {
    m_optionsPage->loadSettings();
    // The wizard opens with the choices the seller last confirmed.
    if (auto wizard = loadWizardOptions(m_context.settings.values().valueOr({}))) {
        m_harvest->session().setWizardOptions(*wizard);
    }
}

void MainWindow::showTrayIcon() {
    if (m_context.trayAvailable()) {
        m_tray->show();
    }
}

QAction* MainWindow::toolbarAction(Glyph button) const {
    for (const auto& [glyph, action] : m_toolbarActions) {
        if (glyph == button) {
            return action;
        }
    }
    return nullptr;
}

RunLog& MainWindow::runLog() const {
    return *m_collectPage->runLog();
}

void MainWindow::showPage(Tab tab, Glyph picture, const QString& bannerText) {
    m_banner->setContent(picture, bannerText);
    m_tabs->setCurrentIndex(static_cast<int>(tab));
}

void MainWindow::showRunProgress() {
    m_tabs->setCurrentWidget(m_collectPage);
    RunLogView* log = m_collectPage->runLog();
    m_collectPage->logTabs()->setCurrentWidget(log);
    log->followNewLines();
}

void MainWindow::switchCollectionMode(Glyph picture) {
    for (const ModeButton& button : kModeButtons) {
        if (button.glyph == picture) {
            showPage(Tab::Collect, picture, fromUtf8(collectionModeView(button.mode).bannerText));
            m_addressBar->switchMode(button.mode);
            static_cast<void>(rememberCollectionMode(m_context.settings, button.mode));
            emit collectionModeRequested(fromUtf8(collectionModeText(button.mode)));
            return;
        }
    }
}

void MainWindow::requestExit() {
    if (m_context.dialogs.confirmExit(this) && m_optionsPage->settleUnsavedChanges() &&
        m_harvest->endForExit()) {
        saveWindowPlacement();
        m_exitHandler();
    }
}

void MainWindow::restoreFromTray() {
    showNormal();
    raise();
    activateWindow();
}

std::optional<WizardOptions> MainWindow::openGenerationWizard(const WizardOptions& last) {
    GenerationWizard wizard(last, m_context.dialogs, &m_context.settings, this);
    wizard.setExamplePrice(examplePrice(m_context.itemList));
    m_context.dialogs.execDialog(wizard);
    return wizard.answer();
}

void MainWindow::openLoginWindow(const std::string& address) {
    LoginWindow window(LoginCookies::store(), this);
    window.setShownPageHandler([this](const std::string& shown, const std::string& html) {
        collectShownPage(shown, html, m_context.hosts, m_context.itemList, runLog());
        m_tabs->setCurrentWidget(m_collectPage);
    });
    // Never during a harvest run: the list is locked for it (the run's security check opens
    // this window too), and a run can end while the window is open.
    ItemList& list = m_context.itemList;
    window.setAddShownPageEnabled(!list.isLocked());
    const QPointer<LoginWindow> guarded(&window);
    const int listener = list.addListener([guarded, &list](const ItemListChange& change) {
        if (change.kind == ItemListChange::Kind::LockChanged && guarded) {
            QMetaObject::invokeMethod(
                guarded.data(),
                [guarded, &list] {
                    if (guarded) {
                        guarded->setAddShownPageEnabled(!list.isLocked());
                    }
                },
                Qt::QueuedConnection);
        }
    });
    window.navigate(address);
    m_context.dialogs.execDialog(window);
    list.removeListener(listener);
}

LoginAddress& MainWindow::loginAddress() {
    return m_harvest->session().state().loginAddress();
}

void MainWindow::cancelBrandWordFetch() {
    m_brandWordFetch.reset();
}

void MainWindow::fetchBrandWords() {
    m_brandWordFetch =
        std::make_unique<BrandWordFetch>(m_context.hosts, [this](std::vector<std::string> words) {
            m_harvest->session().setBrandWords(std::move(words));
        });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The window never closes by itself: the program lives on in the notification area and
    // ends only through the exit confirmation.
    event->ignore();
    if (m_context.trayAvailable()) {
        saveWindowPlacement();
        hide();
    } else {
        requestExit();
    }
}

}  // namespace quobix
