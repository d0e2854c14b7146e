// Start-up over a settings file that is there but cannot be read: a message box naming the
// file, and no settings to run on.

#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "gui/settings_check.h"
#include "gui_test_main.h"
#include "scripted_dialogs.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;

// Calls settingsForStart() on real paths in a temporary folder and checks both of its results: the
// optional it returns and the messages it sends to the scripted dialogs. An empty optional must
// come with exactly one message, a filled one with none.
class SettingsCheckTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::filesystem::path path(const char* name) const {
        return std::filesystem::path(m_dir.path().toStdString()) / name;
    }

private slots:
    void anUnreadableFileIsShownAndStopsTheStart() {
        const auto ini = path("options.ini");
        // A folder under the file's name cannot be read as a file, whatever rights the user
        // running the test has.
        std::filesystem::create_directories(ini);
        ScriptedDialogs dialogs;

        QVERIFY(!settingsForStart(SettingsFile(ini), dialogs).has_value());

        // Checked first, because a failure returns here and the indexing below needs an entry.
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].title, QStringLiteral("设置文件无法读取"));
        QVERIFY(dialogs.messages[0].text.contains(QString::fromStdString(ini.string())));
        QVERIFY(dialogs.messages[0].text.contains(QStringLiteral("它是文件夹")));
    }

    void aReadableOrMissingFileGivesItsValuesSilently() {
        ScriptedDialogs dialogs;
        QVERIFY(settingsForStart(SettingsFile(path("missing.ini")), dialogs).has_value());
        const auto ini = path("good.ini");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read; binary mode keeps the \r\n as written.
        std::ofstream(ini, std::ios::binary) << "[SAVE]\r\ntype=4\r\n";
        const auto values = settingsForStart(SettingsFile(ini), dialogs);
        QVERIFY(values.has_value());
        QCOMPARE(values->read("SAVE", "type"), std::string("4"));
        // Covers both calls, since they share one ScriptedDialogs.
        QVERIFY(dialogs.messages.isEmpty());
    }
};

QUOBIX_GUI_TEST_MAIN(SettingsCheckTest)
#include "settings_check_test.moc"
