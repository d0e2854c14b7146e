#include "gui/dialog_provider.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>

#include "gui/exit_confirm_dialog.h"

namespace quobix {
namespace {

// Qt's own file dialog opens too small for Chinese captions and long file names: its columns
// cut the names and dates short.
constexpr QSize kFileDialogSize(820, 520);
// Name, size and type; the date, last, takes what is left.
constexpr int kFileColumnWidths[] = {340, 90, 130};

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& filter,
                      const QString& defaultSuffix,
                      ReplaceQuestion replace = ReplaceQuestion::InTheDialog) {
    const std::unique_ptr<QFileDialog> dialog =
        makeFileDialog(parent, mode, filter, defaultSuffix, replace);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return {};
    }
    return dialog->selectedFiles().constFirst();
}

// The program's texts break their lines with CR LF; a message box would show the CR.
QString shownText(const QString& text) {
    // replace() edits in place, so it works on a copy of the constant argument. "a\r\nb" becomes
    // "a\nb"; a CR or LF standing alone is left as it is.
    return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// The caller owns the box although it also has a Qt parent. It must be destroyed before that
// parent, which would otherwise delete it as its child.
std::unique_ptr<QMessageBox> makeQuestionBox(QWidget* parent, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons) {
    return std::make_unique<QMessageBox>(QMessageBox::Question, title, shownText(text), buttons,
                                         parent);
}

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                            const QString& filter, const QString& defaultSuffix,
                                            ReplaceQuestion replace) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(mode);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, replace == ReplaceQuestion::Later);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog->setNameFilter(filter);
    dialog->setDefaultSuffix(defaultSuffix);
    // A native dialog sizes itself; only Qt's own has these parts.
    dialog->resize(kFileDialogSize);
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        int column = 0;
        for (const int width : kFileColumnWidths) {
            details->header()->resizeSection(column++, width);
        }
        details->header()->setStretchLastSection(true);
    }
    return dialog;
}

void QtDialogProvider::information(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::information(parent, title, shownText(text));
}

QMessageBox::StandardButton QtDialogProvider::question(QWidget* parent, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::StandardButtons buttons) {
    const std::unique_ptr<QMessageBox> box = makeQuestionBox(parent, title, text, buttons);
    // exec() returns the pressed standard button as an int, so the cast only restores its type.
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

QMessageBox::StandardButton QtDialogProvider::closableQuestion(QWidget* parent,
                                                               const QString& title,
                                                               const QString& text,
                                                               QMessageBox::StandardButtons buttons,
                                                               QuestionCloser& closer) {
    const std::unique_ptr<QMessageBox> box = makeQuestionBox(parent, title, text, buttons);
    QMessageBox* shown = box.get();
    // The request may come from another thread, and widgets may be touched on their own thread
    // only, so the call is queued to the box's thread. Naming the box as the receiver also drops
    // the connection when the box is destroyed, so the lambda never runs on a dead pointer.
    QObject::connect(
        &closer, &QuestionCloser::closeRequested, shown,
        [shown] { shown->done(QMessageBox::Cancel); }, Qt::QueuedConnection);
    // A request that came before the connection was made would be lost: it is looked at after.
    if (closer.closeWasRequested()) {
        return QMessageBox::Cancel;
    }
    // A request made between the check and this line waits in the event queue until exec() runs
    // its loop, and closes the box then.
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

int QtDialogProvider::choose(QWidget* parent, const QString& title, const QString& text,
                             const QStringList& buttons, int defaultButton) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> pressable;
    for (const QString& caption : buttons) {
        pressable.append(box.addButton(caption, QMessageBox::AcceptRole));
    }
    if (defaultButton >= 0 && defaultButton < pressable.size()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(pressable.at(defaultButton)));
    }
    box.exec();
    return static_cast<int>(pressable.indexOf(box.clickedButton()));
}

QString QtDialogProvider::openFileName(QWidget* parent, const QString& filter,
                                       const QString& defaultSuffix) {
    return runFileDialog(parent, QFileDialog::AcceptOpen, filter, defaultSuffix);
}

QString QtDialogProvider::saveFileName(QWidget* parent, const QString& filter,
                                       const QString& defaultSuffix) {
    return runFileDialog(parent, QFileDialog::AcceptSave, filter, defaultSuffix);
}

QString QtDialogProvider::laterSaveFileName(QWidget* parent, const QString& filter,
                                            const QString& defaultSuffix) {
    return runFileDialog(parent, QFileDialog::AcceptSave, filter, defaultSuffix,
                         ReplaceQuestion::Later);
}

bool QtDialogProvider::confirmExit(QWidget* parent) {
    ExitConfirmDialog dialog(parent);
    // Closing the window or pressing Escape rejects the dialog, so both count as "no".
    return dialog.exec() == QDialog::Accepted;
}

void showMessage(DialogProvider& dialogs, QWidget* parent, const UserMessage& message) {
    if (message.text.empty()) {
        return;
    }
    // Both branches yield a temporary string, which the reference keeps alive until the function
    // ends.
    const std::string& title =
        message.title.empty() ? std::string(kDefaultMessageTitle) : message.title;
    dialogs.information(parent, QString::fromStdString(title),
                        QString::fromStdString(message.text));
}

QString qtNameFilter(std::string_view filter) {
    // A string_view need not end in a null character, so the length is passed along.
    const QString text = QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
    // Section 0 is the part before the first "|"; a filter without one comes back whole.
    return text.section(QLatin1Char('|'), 0, 0);
}

QString qtDefaultSuffix(std::string_view extension) {
    QString suffix = QString::fromUtf8(extension.data(), static_cast<qsizetype>(extension.size()));
    // Strips every leading dot, so "..txt" gives "txt" too; dots further in stay, and a text of
    // dots alone gives an empty suffix.
    while (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    return suffix;
}

int QtDialogProvider::execDialog(QDialog& dialog) {
    return dialog.exec();
}

}  // namespace quobix
