#include "gui/page_range_dialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "collect/page_range.h"

namespace quobix {

PageRangeDialog::PageRangeDialog(int total, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_total(total),
      m_first(new QLineEdit(this)),
      m_last(new QLineEdit(this)),
      m_message(new QLabel(this)),
      m_confirm(new QPushButton(QString::fromUtf8(kPageRangeConfirm), this)) {
    setWindowTitle(QString::fromUtf8(kPageRangeTitle));
    setModal(true);
    auto* text = new QLabel(QString::fromUtf8(kPageRangeText).trimmed(), this);
    text->setWordWrap(true);
    m_message->hide();
    m_message->setStyleSheet(QStringLiteral("color: red"));
    connect(m_confirm, &QPushButton::clicked, this, &PageRangeDialog::confirm);

    auto* layout = new QGridLayout(this);
    layout->addWidget(text, 0, 0, 1, 4);
    layout->addWidget(new QLabel(QString::fromUtf8(kPageRangeFirstLabel), this), 1, 0);
    layout->addWidget(m_first, 1, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(kPageRangeLastLabel), this), 1, 2);
    layout->addWidget(m_last, 1, 3);
    layout->addWidget(m_message, 2, 0, 1, 4);
    layout->addWidget(m_confirm, 3, 3);
}

void PageRangeDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void PageRangeDialog::confirm() {
    const int first = pageNumberOf(m_first->text().toStdString());
    const int last = pageNumberOf(m_last->text().toStdString());
    if (const auto refusal = pageRangeRefusal(first, last, m_total)) {
        m_message->setText(QString::fromStdString(*refusal));
        m_message->show();
        return;
    }
    m_message->hide();
    m_range = PageRange{first, last};
    accept();
}

}  // namespace quobix
