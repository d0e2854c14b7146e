#pragma once
// The Page-range dialog "待列出宝贝数量太多！": the first and last page of a listing too long
// to read at once. "确定" takes a valid range; "取消", Escape and the close box give none, and
// the listing is not crawled.

#include <QDialog>

#include "session/collecting.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quobix {

class PageRangeDialog : public QDialog {
    Q_OBJECT
public:
    // `total`: the listing's page count, the bound of the range.
    explicit PageRangeDialog(int total, QWidget* parent = nullptr);

    QLabel* promptLabel() const { return m_prompt; }
    QLineEdit* firstBox() const { return m_first; }
    QLineEdit* lastBox() const { return m_last; }
    QLabel* messageLabel() const { return m_message; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The accepted range; meaningful once the dialog was accepted.
    PageRange range() const { return m_range; }

private:
    void confirm();

    int m_total;
    QLabel* m_prompt;
    QLineEdit* m_first;
    QLineEdit* m_last;
    QLabel* m_message;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    PageRange m_range;
};

}  // namespace quobix
