#pragma once
// The main() of every GUI suite: libcurl set up on the main thread before the application
// and any request thread exist. Suites that show real browser panes (Qt WebEngine) find the
// browser module where the build puts it and prepare Chromium, which reads its settings before
// the application object exists.

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

#include "gui/browser_loader.h"
#include "gui/qt_translation.h"
#include "web/curl_global.h"

namespace quobix::test {

// Call before the QApplication exists.
inline void prepareWebEngineTest() {
    // These suites only ever load our own pages and 127.0.0.1; Chromium's sandbox needs
    // privileges (root, or user namespaces) that a CI container may not grant.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    // Keep the browser's profile out of the user's own data folders.
    QStandardPaths::setTestModeEnabled(true);
}

template <typename TestObject>
int runGuiTest(int argc, char** argv, bool webEngine) {
    const web::CurlGlobal curl;
    if (webEngine) {
        prepareWebEngineTest();
    }
    QApplication app(argc, argv);
    // The other suites find no browser module, as a program installed without it.
    if (webEngine) {
        addBrowserModuleFolder(QStringLiteral(QUOBIX_BROWSER_MODULE_DIR));
    }
    // The windows under test speak Chinese throughout, Qt's own buttons and dialogs included.
    if (!installQtTranslation(app)) {
        qWarning("Qt's Chinese translation is not installed (scripts/setup.sh installs it)");
    }
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace quobix::test

// QTEST_MAIN with libcurl's set-up.
#define QUOBIX_GUI_TEST_MAIN(TestObject)                                \
    int main(int argc, char** argv) {                                   \
        return quobix::test::runGuiTest<TestObject>(argc, argv, false); \
    }

// The same for suites with browser panes.
#define QUOBIX_WEBENGINE_TEST_MAIN(TestObject)                         \
    int main(int argc, char** argv) {                                  \
        return quobix::test::runGuiTest<TestObject>(argc, argv, true); \
    }
