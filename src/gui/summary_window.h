#pragma once
// The Summary window "复制完成！": the figures of a finished run, the items that failed with
// their reasons, and where the package went, with buttons that open the package and its
// folder in the desktop's own programs. It opens centred on the main window without blocking
// it and stays until the user closes it; every run that finishes opens a new one.

#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

#include "gui/url_opener.h"
#include "session/run_events.h"
#include "session/summary_text.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

namespace quobix {

class DialogProvider;

class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    // `dialogs` tells the seller when no program opens the package or its folder.
    SummaryWindow(const RunSummary& summary, DialogProvider& dialogs, QWidget* parent = nullptr);

    // Opens the package and its folder; tests replace it.
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // Shows the window centred on its parent (on the screen without one), kept on the screen.
    void showCentred();

    QLabel* text() const { return m_text; }
    // The failed items, one row each: ID, name, reason; nullptr when none failed.
    QTreeWidget* failedList() const { return m_failed; }
    // The items that went into the package incomplete, with what each lacks; null when none.
    QTreeWidget* incompleteList() const { return m_incomplete; }
    QLabel* packageLabel() const { return m_package; }
    QPushButton* openFolderButton() const { return m_openFolder; }
    QPushButton* openPackageButton() const { return m_openPackage; }

private:
    void openPackage();
    void openFolder();
    // Only files of this run are opened, and only as local files: the desktop picks the
    // program. When none does, the seller is shown the path to open it by hand.
    void openLocal(const QString& path);
    // A caption and a table of items (ID, name, `lastColumn`) added to `layout`; null and
    // nothing added when there are no items.
    QTreeWidget* addItemTable(QVBoxLayout& layout, const QString& name, std::string_view caption,
                              std::string_view lastColumn, const std::vector<ItemFailure>& items);

    DialogProvider& m_dialogs;
    UrlOpener m_openUrl = openWithDesktop;
    std::string m_packagePath;
    QLabel* m_text;
    QTreeWidget* m_failed = nullptr;
    QTreeWidget* m_incomplete = nullptr;
    QLabel* m_package;
    QPushButton* m_openFolder;
    QPushButton* m_openPackage;
};

}  // namespace quobix
