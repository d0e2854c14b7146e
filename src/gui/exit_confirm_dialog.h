#pragma once
// The modal window that guards the only way out of the program.

#include <QDialog>

class QPushButton;

namespace quobix {

class ExitConfirmDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExitConfirmDialog(QWidget* parent = nullptr);

    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_confirm;
    QPushButton* m_cancel;
};

}  // namespace quobix
