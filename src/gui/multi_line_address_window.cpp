#include "gui/multi_line_address_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/collecting.h"

namespace quobix {

MultiLineAddressWindow::MultiLineAddressWindow(const QString& text, QWidget* parent)
    : QDialog(parent),
      m_edit(new QPlainTextEdit(this)),
      m_status(new QLabel(this)),
      m_save(new QPushButton(QString::fromUtf8(kMultiLineSave), this)),
      m_cancel(new QPushButton(QString::fromUtf8(kMultiLineCancel), this)) {
    setWindowTitle(QString::fromUtf8(kMultiLineTitle));
    setModal(true);
    auto* instruction = new QLabel(QString::fromUtf8(kMultiLineInstruction) + QStringLiteral("\n") +
                                       QString::fromUtf8(kMultiLineExample),
                                   this);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The edit box keeps LF alone; the core takes every kind of line break.
    m_edit->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    connect(m_edit, &QPlainTextEdit::textChanged, this, &MultiLineAddressWindow::showLineCount);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(instruction);
    layout->addWidget(m_edit, 1);
    layout->addLayout(buttons);
    resize(560, 400);
    showLineCount();
}

std::string MultiLineAddressWindow::text() const {
    return m_edit->toPlainText().toStdString();
}

void MultiLineAddressWindow::showLineCount() {
    // The document's blocks are the text's lines: LF characters plus one, counted without
    // copying ten thousand lines on every key press.
    m_status->setText(QStringLiteral("当前共：[%1]行").arg(m_edit->document()->blockCount()));
}

}  // namespace quobix
