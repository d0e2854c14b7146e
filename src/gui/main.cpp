// quobix: the desktop application. Start-up builds the core's run-wide objects, the main
// window (toolbar first, then the settings file into the options tab) and the tray icon.

#include <cstdio>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include "base/path_text.h"
#include "base/process.h"
#include "base/process_memory.h"
#include "gui/artwork.h"
#include "gui/dialog_provider.h"
#include "gui/harvest_controller.h"
#include "gui/main_window.h"
#include "gui/qt_translation.h"
#include "gui/settings_check.h"
#include "session/item_rows.h"
#include "session/login_cookies.h"
#include "session/network_setup.h"
#include "shell/hosts.h"
#include "shell/options.h"
#include "shell/run_log.h"
#include "shell/settings_file.h"

int main(int argc, char** argv) {
    // Before any thread exists; cleaned up after the last has ended.
    quobix::limitAllocatorArenas();
    const quobix::NetworkSetup network;
#ifdef Q_OS_UNIX
    // Chromium refuses to start its sandbox as root; the embedded browser (loaded when a web
    // page is first shown) then needs it off.
    if (quobix::runningAsSuperuser() &&
        qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quobix"));
    QApplication::setApplicationVersion(QStringLiteral("2.20"));
    QApplication::setWindowIcon(quobix::applicationIcon());
    quobix::installQtTranslation(app);
    // The main window hides instead of closing; closing a message box while it is hidden
    // must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quobix: 1688 offers into Taobao Assistant and 商机助理 packages"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption optionsOption(
        QStringLiteral("options"),
        QStringLiteral("Folder of the settings file and caches (default: options/ beside the "
                       "program, else the per-user config folder)."),
        QStringLiteral("DIR"));
    parser.addOption(optionsOption);
    parser.process(app);

    if (const auto refusal = quobix::optionsFolderRefusal(
            quobix::pathOfUtf8(parser.value(optionsOption).toStdString()))) {
        std::fprintf(stderr, "quobix：%s。\n", refusal->message.c_str());
        return 2;
    }
    const std::filesystem::path optionsDir = quobix::optionsFolder(
        quobix::pathOfUtf8(QCoreApplication::applicationDirPath().toStdString()),
        quobix::pathOfUtf8(parser.value(optionsOption).toStdString()));
    quobix::SettingsFile settings(quobix::settingsFilePath(optionsDir));
    quobix::QtDialogProvider dialogs;
    const std::optional<quobix::SettingsValues> settingsValues =
        quobix::settingsForStart(settings, dialogs);
    if (!settingsValues) {
        return quobix::kExitSettingsUnreadable;
    }

    // The seller's login from the last run; from here on every change to the cookies is
    // written back shortly after it happens, and what is left when the program ends.
    const quobix::LoginCookies cookies(optionsDir);

    quobix::Options options;
    quobix::ItemList itemList;

    quobix::MainWindow window({.options = options,
                               .itemList = itemList,
                               .settings = settings,
                               .dialogs = dialogs,
                               .hosts = quobix::loadHosts(*settingsValues),
                               .optionsDir = optionsDir});
    window.loadSettings();
    if (!cookies.trimmed().empty()) {
        window.runLog().log(cookies.trimmed());
    }
    window.showTrayIcon();
    window.show();
    window.fetchBrandWords();
    window.harvest().offerUnfinishedRun();
    const int result = app.exec();
    // The fetch gives its request up and ends before the cookie store it may write to goes.
    window.cancelBrandWordFetch();
    return result;
}
