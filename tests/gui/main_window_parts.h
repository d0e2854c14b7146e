#pragma once
// What the main window of a GUI suite is built from: a scratch options folder, the program's
// run-wide objects and dialogs the test answers. Suites derive from it next to QObject.

#include <QTemporaryDir>

#include "collect/item_list.h"
#include "gui/main_window.h"
#include "scripted_dialogs.h"
#include "shell/hosts.h"
#include "shell/options.h"
#include "shell/settings_file.h"

namespace quobix::test {

class MainWindowParts {
protected:
    // The window's context over these parts, with the scratch folder as the options folder;
    // the caller sets what else the suite needs (panes, tray, desktop folder).
    MainWindowContext windowContext(SettingsFile& settings, const Hosts& hosts = {}) {
        return {.options = m_options,
                .itemList = m_list,
                .settings = settings,
                .dialogs = m_dialogs,
                .hosts = hosts,
                .optionsDir = m_dir.path().toStdString()};
    }

    QTemporaryDir m_dir;
    Options m_options;
    ItemList m_list;
    ScriptedDialogs m_dialogs;
};

}  // namespace quobix::test
