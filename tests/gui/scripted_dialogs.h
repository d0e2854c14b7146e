#pragma once
// A DialogProvider that tests script: it records every message box and answers file
// dialogs, questions, the exit confirmation and modal windows from queues the test fills.
// An unscripted file dialog answers "cancelled" and is counted, so a test can tell.

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QString>
#include <functional>

#include "gui/dialog_provider.h"

namespace quobix::test {

struct ShownMessage {
    QString title;
    QString text;
    bool operator==(const ShownMessage&) const = default;
};

inline char* toString(const ShownMessage& message) {
    return qstrdup(
        QString(message.title + QStringLiteral(" | ") + message.text).toUtf8().constData());
}

class ScriptedDialogs : public DialogProvider {
public:
    void information(QWidget*, const QString& title, const QString& text) override {
        messages.append({title, text});
    }

    QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override {
        questions.append({title, text});
        if (questionsTo != nullptr) {
            return questionsTo->question(parent, title, text, buttons);
        }
        return questionAnswers.isEmpty() ? QMessageBox::Cancel : questionAnswers.dequeue();
    }

    // Recorded as a question; `whileQuestionOpen`, when set, runs before the answer is given
    // (the run may end meanwhile).
    QMessageBox::StandardButton closableQuestion(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QuestionCloser& closer) override {
        if (questionsTo != nullptr) {
            questions.append({title, text});
            return questionsTo->closableQuestion(parent, title, text, buttons, closer);
        }
        if (whileQuestionOpen) {
            whileQuestionOpen();
        }
        return question(parent, title, text, buttons);
    }

    int choose(QWidget*, const QString& title, const QString& text, const QStringList& buttons,
               int defaultButton) override {
        questions.append({title, text});
        choiceButtons.append(buttons);
        choiceDefaults.append(defaultButton);
        return choiceAnswers.isEmpty() ? -1 : choiceAnswers.dequeue();
    }

    QString openFileName(QWidget*, const QString& filter, const QString& suffix) override {
        lastFilter = filter;
        lastSuffix = suffix;
        return answer(openAnswers);
    }

    QString saveFileName(QWidget*, const QString& filter, const QString& suffix) override {
        lastFilter = filter;
        lastSuffix = suffix;
        return answer(saveAnswers);
    }

    // Answered from the same queue as saveFileName; counted apart.
    QString laterSaveFileName(QWidget* parent, const QString& filter,
                              const QString& suffix) override {
        ++laterSaveDialogs;
        return saveFileName(parent, filter, suffix);
    }

    bool confirmExit(QWidget*) override {
        ++exitQuestions;
        return exitAnswers.isEmpty() ? false : exitAnswers.dequeue();
    }

    int execDialog(QDialog& dialog) override {
        ++dialogsRun;
        if (dialogHandlers.isEmpty()) {
            return QDialog::Rejected;
        }
        dialog.show();
        dialogHandlers.dequeue()(dialog);
        return dialog.result();
    }

    // Set: questions are shown by this provider (a real message box) after being recorded.
    DialogProvider* questionsTo = nullptr;
    std::function<void()> whileQuestionOpen;
    QList<ShownMessage> messages;
    QList<ShownMessage> questions;
    QQueue<QMessageBox::StandardButton> questionAnswers;
    QQueue<int> choiceAnswers;         // the index of the button choose() presses
    QList<QStringList> choiceButtons;  // the captions of every choose() question
    QList<int> choiceDefaults;         // and the index of its default button
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    QQueue<bool> exitAnswers;
    QQueue<std::function<void(QDialog&)>> dialogHandlers;
    QString lastFilter;
    QString lastSuffix;
    int unscriptedFileDialogs = 0;
    int laterSaveDialogs = 0;  // save dialogs that ask no replace question
    int exitQuestions = 0;
    int dialogsRun = 0;

private:
    QString answer(QQueue<QString>& answers) {
        if (answers.isEmpty()) {
            ++unscriptedFileDialogs;
            return {};
        }
        return answers.dequeue();
    }
};

}  // namespace quobix::test
