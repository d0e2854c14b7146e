#pragma once
// The main() of a GUI suite that shows real browser panes (Qt WebEngine). Chromium reads its
// settings before the application object exists, so they cannot wait for QTEST_MAIN's.

#include <QApplication>
#include <QCoreApplication>
#include <QStandardPaths>
#include <QTest>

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
    // WebEngine shares its OpenGL contexts with the widgets that show it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

template <typename TestObject>
int runWebEngineTest(int argc, char** argv) {
    prepareWebEngineTest();
    QApplication app(argc, argv);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace quobix::test

// QTEST_MAIN for suites with browser panes.
#define QUOBIX_WEBENGINE_TEST_MAIN(TestObject)                         \
    int main(int argc, char** argv) {                                  \
        return quobix::test::runWebEngineTest<TestObject>(argc, argv); \
    }
