#include "gui/qt_translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>

namespace quobix {
namespace {

QStringList translationFolders() {
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

bool loadCatalogue(QCoreApplication& app, const QLocale& locale, const QString& catalogue) {
    for (const QString& folder : translationFolders()) {
        auto* translator = new QTranslator(&app);
        if (translator->load(locale, catalogue, QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator)) {
            return true;
        }
        delete translator;
    }
    return false;
}

}  // namespace

bool installQtTranslation(QCoreApplication& app) {
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Dates and sizes in the file dialogs follow the default locale.
    QLocale::setDefault(chinese);
    // The base catalogue holds the widgets' and dialogs' texts; the browser's context menu
    // has its own.
    const bool baseLoaded = loadCatalogue(app, chinese, QStringLiteral("qtbase"));
    loadCatalogue(app, chinese, QStringLiteral("qtwebengine"));
    return baseLoaded;
}

}  // namespace quobix
