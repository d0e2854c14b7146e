#pragma once
// The Multi-line address window "请按照提示输入": one offer address a line, with the line count
// under the edit box. "确定保存" accepts, "取消退出" rejects; the caller stores the text.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quobix {

class MultiLineAddressWindow : public QDialog {
    Q_OBJECT
public:
    // `text`: the Address buffer, trimmed, lines separated by CR LF.
    explicit MultiLineAddressWindow(const QString& text, QWidget* parent = nullptr);

    QPlainTextEdit* editBox() const { return m_edit; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    // The edit box's text as the core takes it (lines separated by LF).
    std::string text() const;

private:
    void showLineCount();

    QPlainTextEdit* m_edit;
    QLabel* m_status;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

}  // namespace quobix
