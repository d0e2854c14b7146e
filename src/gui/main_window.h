#pragma once
// The main window "Quobix V2.20": the toolbar, the mode banner, the four tabs, the status bar
// and the tray icon. It is the only long-lived window; closing it only hides it, and the
// program ends only through the exit confirmation.

#include <QMainWindow>
#include <QSystemTrayIcon>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gui/artwork.h"
#include "gui/web_pane.h"
#include "session/login_address.h"
#include "shell/hosts.h"
#include "shell/wizard_options.h"

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace quobix {

class AddressBar;
class BrandWordFetch;
class CollectPage;
class DeferredPane;
class DialogProvider;
class GenerationWizard;
class HarvestController;
class ItemList;
class ItemListKeeper;
class ModeBanner;
class Options;
class OptionsPage;
class SourceCheckPage;
class RunLog;
class SettingsFile;

inline constexpr const char* kMainWindowTitle = "Quobix V2.20";
inline constexpr const char* kVersionText = "版本号：V2.20";

// What the main window works with. The objects outlive the window.
struct MainWindowContext {
    Options& options;
    ItemList& itemList;
    SettingsFile& settings;
    DialogProvider& dialogs;
    Hosts hosts;
    // The options folder; the spreadsheet view writes temp.xlsx there.
    std::filesystem::path optionsDir;
    // Makes the news and help panes, each when its tab is first on screen; tests pass
    // createPlainPane to do without a browser.
    WebPaneFactory webPanes = createWebEnginePane;
    // Whether the desktop has a notification area; without one the close box asks to exit
    // instead of hiding the window where nobody could bring it back.
    std::function<bool()> trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    // Where default packages go; empty: the user's desktop folder.
    std::filesystem::path desktop{};
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class Tab { Start = 0, Collect = 1, Options = 2, Help = 3, SourceCheck = 4 };

    explicit MainWindow(const MainWindowContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Start-up, after the window is built: the settings file into the options tab.
    void loadSettings();
    // Puts the icon into the notification area (when there is one).
    void showTrayIcon();

    // "退出系统" and "退出程序": the exit confirmation; "确 定" ends the program. Unsaved
    // options are saved or dropped first (OptionsPage::settleUnsavedChanges); while a run
    // goes, the stop question then decides about the items done so far. "取消" in either
    // keeps the program running.
    void requestExit();
    // The tray icon's double click: the window back, at its normal size.
    void restoreFromTray();
    // Creates the generation wizard afresh, showing `last`, and runs it modally: the seller's
    // answer (GenerationWizard::answer()).
    std::optional<WizardOptions> openGenerationWizard(const WizardOptions& last);
    // The login browser at `address`, modal over this window; returns when the user has
    // closed it. The login button opens it at the current Login address; a run start opens it
    // at the address it chose.
    void openLoginWindow(const std::string& address);
    // The Login address, shared with the harvest run: a worker that meets the security check
    // points it at the item's page, so the login button opens the captcha.
    LoginAddress& loginAddress();

    // Start-up: fetches the Brand-word list off the user-interface thread and hands it to the
    // harvest run when it arrives.
    void fetchBrandWords();
    BrandWordFetch* brandWordFetch() const { return m_brandWordFetch.get(); }
    // The program is ending: a fetch still waiting for the maker's server gives up.
    void cancelBrandWordFetch();

    // A run starts or resumes: the collection tab with the Run log and the progress bar
    // comes to the front, and the log goes to its end and follows the run's lines.
    void showRunProgress();

    // The harvest run with the collection tab's run buttons.
    HarvestController& harvest() const { return *m_harvest; }
    // Address entry and collection with the collection tab's address bar.
    AddressBar& addressBar() const { return *m_addressBar; }

    // Keeps where the window stands and its size for the next start (window.ini in the
    // options folder); done when the window is hidden and when it goes.
    void saveWindowPlacement() const;
    // The Collection mode and the package path the seller chose before the last end.
    void restoreRememberedView();

    // How the program ends after "确 定"; tests replace it.
    void setExitHandler(std::function<void()> handler) { m_exitHandler = std::move(handler); }

    RunLog& runLog() const;
    QToolBar* toolbar() const { return m_toolbar; }
    QAction* toolbarAction(Glyph button) const;
    ModeBanner* banner() const { return m_banner; }
    QTabWidget* tabs() const { return m_tabs; }
    QPlainTextEdit* startText() const { return m_startText; }
    // The news and help panes; nullptr until their tab has been on screen.
    QWidget* newsPane() const;
    QWidget* helpPane() const;
    CollectPage* collectPage() const { return m_collectPage; }
    OptionsPage* optionsPage() const { return m_optionsPage; }
    SourceCheckPage* sourceCheckPage() const { return m_sourceCheckPage; }
    QToolButton* loginButton() const { return m_loginButton; }
    QLabel* versionLabel() const { return m_versionLabel; }
    QSystemTrayIcon* trayIcon() const { return m_tray; }
    QMenu* systemMenu() const { return m_systemMenu; }

signals:
    // A collection mode button was pressed: "单品", "列表" or "店铺". Address entry takes it
    // from here; the window has already shown the collection tab and the banner.
    void collectionModeRequested(const QString& mode);
    // The small button "3" at the top right of the tabs was pressed; the login window opens
    // right after this.
    void loginRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    QWidget* buildStartPage();
    QWidget* buildHelpPage();
    DeferredPane* makerPane(MakerPage page);
    void buildTray();
    // The saved size and position fitted to the screen, or the first start's size centred.
    void placeOnScreen();
    void showOptionsTabMark(bool unsaved);
    void showPage(Tab tab, Glyph picture, const QString& bannerText);
    void switchCollectionMode(Glyph picture);

    MainWindowContext m_context;
    std::function<void()> m_exitHandler;
    QToolBar* m_toolbar = nullptr;
    std::vector<std::pair<Glyph, QAction*>> m_toolbarActions;
    ModeBanner* m_banner = nullptr;
    QTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_startText = nullptr;
    DeferredPane* m_newsPane = nullptr;
    DeferredPane* m_helpPane = nullptr;
    CollectPage* m_collectPage = nullptr;
    OptionsPage* m_optionsPage = nullptr;
    SourceCheckPage* m_sourceCheckPage = nullptr;
    QToolButton* m_loginButton = nullptr;
    QLabel* m_versionLabel = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    QMenu* m_systemMenu = nullptr;
    // Before the run: a run's end writes the list through it.
    std::unique_ptr<ItemListKeeper> m_itemListKeeper;
    std::unique_ptr<HarvestController> m_harvest;
    std::unique_ptr<AddressBar> m_addressBar;
    std::unique_ptr<BrandWordFetch> m_brandWordFetch;
};

}  // namespace quobix
