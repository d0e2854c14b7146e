#include "gui/browser_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>
#include <QStringList>

#include "gui/browser_engine.h"

// The browser draws through OpenGL contexts it shares with the program's windows by way of
// Qt's global share context. Programs usually ask Qt for it before the application exists,
// which costs the graphics set-up at every start; the program asks for it here, just before
// the engine loads, through the functions Qt's own modules use for the same purpose.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace quobix {
namespace {

constexpr const char* kModuleName = "quobix_browser";

struct LoaderState {
    QStringList folders;
    bool tried = false;
    BrowserEngine* engine = nullptr;
    QString error;
};

LoaderState& state() {
    static LoaderState loader;
    return loader;
}

QOpenGLContext* ownShareContext = nullptr;

void deleteOwnShareContext() {
    if (qt_gl_global_share_context() == ownShareContext) {
        qt_gl_set_global_share_context(nullptr);
    }
    delete ownShareContext;
    ownShareContext = nullptr;
}

void ensureShareContext() {
    if (qt_gl_global_share_context() != nullptr) {
        return;
    }
    ownShareContext = new QOpenGLContext;
    ownShareContext->setFormat(QSurfaceFormat::defaultFormat());
    ownShareContext->create();
    qt_gl_set_global_share_context(ownShareContext);
    // Runs after the engine's own clean-up, which it registers later.
    qAddPostRoutine(deleteOwnShareContext);
}

BrowserEngine* load(QString& error) {
    QStringList folders{QCoreApplication::applicationDirPath()};
    folders += state().folders;
    QStringList failures;
    for (const QString& folder : folders) {
        QLibrary module(QDir(folder).filePath(QString::fromLatin1(kModuleName)));
        if (!module.load()) {
            failures << module.errorString();
            continue;
        }
        auto entry = reinterpret_cast<BrowserEngineEntry>(module.resolve(kBrowserEngineEntryName));
        if (entry == nullptr) {
            failures << module.errorString();
            continue;
        }
        return entry();
    }
    error = failures.join(QStringLiteral("; "));
    return nullptr;
}

}  // namespace

BrowserEngine* browserEngine() {
    LoaderState& loader = state();
    if (!loader.tried) {
        loader.tried = true;
        ensureShareContext();
        loader.engine = load(loader.error);
    }
    return loader.engine;
}

QString browserLoadError() {
    return state().error;
}

void addBrowserModuleFolder(const QString& folder) {
    state().folders << folder;
}

}  // namespace quobix
