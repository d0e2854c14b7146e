#include "gui/page_range_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "session/collecting.h"

namespace quobix {
namespace {

// The prompt wraps over a few lines at this width; the dialog grows in height to show all of
// them, and the red message below them.
constexpr int kPromptWidth = 360;

}  // namespace

PageRangeDialog::PageRangeDialog(int total, QWidget* parent)
    : QDialog(parent),
      m_total(total),
      m_prompt(new QLabel(QString::fromUtf8(kPageRangeText).trimmed(), this)),
      m_first(new QLineEdit(this)),
      m_last(new QLineEdit(this)),
      m_message(new QLabel(this)),
      m_confirm(new QPushButton(QString::fromUtf8(kPageRangeConfirm), this)),
      m_cancel(new QPushButton(QString::fromUtf8(kPageRangeCancel), this)) {
    setWindowTitle(QString::fromUtf8(kPageRangeTitle));
    setModal(true);
    m_prompt->setWordWrap(true);
    m_prompt->setMinimumWidth(kPromptWidth);
    m_message->setWordWrap(true);
    m_message->hide();
    m_message->setStyleSheet(QStringLiteral("color: red"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &PageRangeDialog::confirm);
    // Escape and the close box reject the dialog as "取消" does.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_confirm, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_prompt, 0, 0, 1, 4);
    layout->addWidget(new QLabel(QString::fromUtf8(kPageRangeFirstLabel), this), 1, 0);
    layout->addWidget(m_first, 1, 1);
    layout->addWidget(new QLabel(QString::fromUtf8(kPageRangeLastLabel), this), 1, 2);
    layout->addWidget(m_last, 1, 3);
    layout->addWidget(m_message, 2, 0, 1, 4);
    layout->addWidget(buttons, 3, 0, 1, 4);
    // The window follows its contents: showing the message makes it taller, never cuts a line.
    layout->setSizeConstraint(QLayout::SetFixedSize);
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
