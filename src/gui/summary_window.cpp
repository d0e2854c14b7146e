#include "gui/summary_window.h"

#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace quobix {

SummaryWindow::SummaryWindow(const RunSummary& summary, QWidget* parent)
    : QDialog(parent), m_text(new QLabel(this)) {
    setObjectName(QStringLiteral("复制完成"));
    setWindowTitle(QString::fromUtf8(kSummaryTitle));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    // A label shows CR as nothing useful; its lines are kept with line feeds alone.
    m_text->setText(QString::fromStdString(summaryText(summary)).remove(QLatin1Char('\r')));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    setMinimumWidth(220);
}

void SummaryWindow::showAtBottomRight() {
    show();
    // The frame is known only once the window is shown; its size counts as the window's.
    const QScreen* where = screen();
    if (where == nullptr) {
        return;
    }
    const QRect area = where->geometry();
    const QSize size = frameGeometry().size();
    move(area.x() + area.width() - size.width() - 10,
         area.y() + area.height() - size.height() - 30);
}

}  // namespace quobix
