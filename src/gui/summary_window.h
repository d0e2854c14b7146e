#pragma once
// The Summary window "复制完成！": the figures of a finished run, the items that failed with
// their reasons, and where the package went, with buttons that open the package and its
// folder in the desktop's own programs. It opens centred on the main window without blocking
// it and stays until the user closes it; every run that finishes opens a new one.

#include <QDialog>
#include <string>

#include "harvest/run/run_events.h"
#include "session/summary_text.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace quobix {

class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit SummaryWindow(const RunSummary& summary, QWidget* parent = nullptr);

    // Shows the window centred on its parent (on the screen without one), kept on the screen.
    void showCentred();

    QLabel* text() const { return m_text; }
    // The failed items, one row each: ID, name, reason; nullptr when none failed.
    QTreeWidget* failedList() const { return m_failed; }
    QLabel* packageLabel() const { return m_package; }
    QPushButton* openFolderButton() const { return m_openFolder; }
    QPushButton* openPackageButton() const { return m_openPackage; }

private:
    void openPackage();
    void openFolder();

    std::string m_packagePath;
    QLabel* m_text;
    QTreeWidget* m_failed = nullptr;
    QLabel* m_package;
    QPushButton* m_openFolder;
    QPushButton* m_openPackage;
};

}  // namespace quobix
