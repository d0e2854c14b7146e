#pragma once
// The Page-range dialog "待列出宝贝数量太多！": the first and last page of a listing too long
// to read at once. It has no close box and no way out but a valid "确定".

#include <QDialog>

#include "collect/add_command.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quobix {

class PageRangeDialog : public QDialog {
    Q_OBJECT
public:
    // `total`: the listing's page count, the bound of the range.
    explicit PageRangeDialog(int total, QWidget* parent = nullptr);

    QLineEdit* firstBox() const { return m_first; }
    QLineEdit* lastBox() const { return m_last; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* confirmButton() const { return m_confirm; }
    // The accepted range; meaningful once the dialog was accepted.
    PageRange range() const { return m_range; }

    // Escape and the window manager's close do nothing: only "确定" ends the dialog.
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void confirm();

    int m_total;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QLabel* m_message;
    QPushButton* m_confirm;
    PageRange m_range;
};

}  // namespace quobix
