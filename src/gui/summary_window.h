#pragma once
// The Summary window "复制完成！": the totals of a finished run. It opens without blocking
// the main window, in the bottom-right corner of the screen, and stays until the user closes
// it; every run that finishes opens a new one.

#include <QDialog>
#include <string>

#include "harvest/run/run_events.h"
#include "session/summary_text.h"

class QLabel;

namespace quobix {

class SummaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit SummaryWindow(const RunSummary& summary, QWidget* parent = nullptr);

    // Shows the window and moves it to the bottom-right corner of its screen: 10 pixels
    // from the right edge, 30 from the bottom (room for a taskbar).
    void showAtBottomRight();

    QLabel* text() const { return m_text; }

private:
    QLabel* m_text;
};

}  // namespace quobix
