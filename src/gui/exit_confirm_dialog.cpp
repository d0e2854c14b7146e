/*
 * Builds a modal question window with an icon, a text and two buttons, all in the constructor. The
 * buttons end the window through accept() and reject(), so whoever runs exec() reads the answer
 * from its result.
 */
#include "gui/exit_confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace quobix {

ExitConfirmDialog::ExitConfirmDialog(QWidget* parent)
    : QDialog(parent),
      m_confirm(new QPushButton(QStringLiteral("确 定"), this)),
      m_cancel(new QPushButton(QStringLiteral("取 消"), this)) {
    setObjectName("ExitConfirmDialog");
    setWindowTitle(QStringLiteral("退出程序？"));
    setModal(true);

    auto* icon = new QLabel(this);
    // Size and picture come from the current style, so the window matches the platform's message
    // boxes.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()
                        ->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this)
                        .pixmap(iconSize, iconSize));
    auto* text = new QLabel(QStringLiteral("你是否确定退出程序！"), this);

    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addSpacing(12);
    // The stretch factor gives spare width to the text, not the icon.
    message->addWidget(text, 1);

    // "取 消" is the default so that a stray Enter never ends the program.
    m_cancel->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_confirm);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    // Escape and the close box reach reject() as well, so only m_confirm accepts.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace quobix
