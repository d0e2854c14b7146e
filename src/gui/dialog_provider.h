#pragma once
// Every message box and file dialog of the program goes through this seam. The program uses
// QtDialogProvider; tests answer the calls themselves, so no test ever waits on a modal window.

#include <QFileDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <string_view>

#include "shell/user_message.h"

class QDialog;
class QWidget;

namespace quobix {

// Takes back a question while it is open: the box closes as if it had been closed without a
// choice. requestClose() may come from any thread, also before the box is up.
class QuestionCloser : public QObject {
    Q_OBJECT
public:
    void requestClose() {
        m_requested = true;
        emit closeRequested();
    }
    bool closeWasRequested() const { return m_requested; }

signals:
    void closeRequested();

private:
    std::atomic<bool> m_requested{false};
};

class DialogProvider {
public:
    virtual ~DialogProvider() = default;

    // A message box with an OK button.
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;

    // A question with the given buttons; returns the one pressed (Cancel, or the escape button
    // when the box is closed without a choice).
    virtual QMessageBox::StandardButton question(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons) = 0;

    // The same question, closed by `closer` when its asker takes it back (the answer is
    // then Cancel, or the escape button); one already taken back is not shown.
    virtual QMessageBox::StandardButton closableQuestion(QWidget* parent, const QString& title,
                                                         const QString& text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QuestionCloser& closer) = 0;

    // A question whose buttons carry these captions, the one at `defaultButton` the default
    // (the one Enter presses); returns the index of the one pressed, -1 when the box was
    // closed without a choice.
    virtual int choose(QWidget* parent, const QString& title, const QString& text,
                       const QStringList& buttons, int defaultButton) = 0;

    // File dialogs. `filter` is one Qt name filter such as "宝贝列表文件(*.txt)"; the default
    // suffix ("txt", no dot) is added to a typed name without one. An empty result means the
    // user cancelled.
    virtual QString openFileName(QWidget* parent, const QString& filter,
                                 const QString& defaultSuffix) = 0;
    virtual QString saveFileName(QWidget* parent, const QString& filter,
                                 const QString& defaultSuffix) = 0;
    // A file the program writes later, after a question of its own about a file already
    // there (a run's package): this dialog asks no replace question.
    virtual QString laterSaveFileName(QWidget* parent, const QString& filter,
                                      const QString& defaultSuffix) = 0;

    // The exit confirmation window "退出程序？"; true for "确 定".
    virtual bool confirmExit(QWidget* parent) = 0;

    // Runs a modal window of the program (the generation wizard) and returns its result.
    // Tests get the live window here, fill it in and press its buttons.
    virtual int execDialog(QDialog& dialog) = 0;
};

class QtDialogProvider : public DialogProvider {
public:
    void information(QWidget* parent, const QString& title, const QString& text) override;
    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton closableQuestion(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QuestionCloser& closer) override;
    int choose(QWidget* parent, const QString& title, const QString& text,
               const QStringList& buttons, int defaultButton) override;
    QString openFileName(QWidget* parent, const QString& filter,
                         const QString& defaultSuffix) override;
    QString saveFileName(QWidget* parent, const QString& filter,
                         const QString& defaultSuffix) override;
    QString laterSaveFileName(QWidget* parent, const QString& filter,
                              const QString& defaultSuffix) override;
    bool confirmExit(QWidget* parent) override;
    int execDialog(QDialog& dialog) override;
};

// The windows QtDialogProvider runs, built apart so that they can be looked at without
// running them: a question box (question icon, the given buttons) and a file dialog to open
// or save one file. A save dialog asks before a file there is replaced unless told that the
// program asks later.
std::unique_ptr<QMessageBox> makeQuestionBox(QWidget* parent, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons);
enum class ReplaceQuestion { InTheDialog, Later };
std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                            const QString& filter, const QString& defaultSuffix,
                                            ReplaceQuestion replace = ReplaceQuestion::InTheDialog);

// Shows a message the core decided on; an empty text shows nothing.
void showMessage(DialogProvider& dialogs, QWidget* parent, const UserMessage& message);

// A filter in the program's own format, description and pattern separated by "|"
// ("宝贝列表文件(*.txt)|*.txt"), as Qt's name filter "宝贝列表文件(*.txt)"; an extension
// ".txt" as Qt's default suffix "txt".
QString qtNameFilter(std::string_view filter);
QString qtDefaultSuffix(std::string_view extension);

}  // namespace quobix
