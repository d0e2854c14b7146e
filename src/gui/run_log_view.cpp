#include "gui/run_log_view.h"

#include <QScrollBar>
#include <QTextCursor>

namespace quobix {

RunLogView::RunLogView(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QStringLiteral("编辑框2"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void RunLogView::appendLine(const std::string& line) {
    // The line is copied into the queued call: the caller's string may be gone by the time
    // the UI thread gets to it. Posting with `this` as context drops the call if the view
    // has been destroyed meanwhile.
    QMetaObject::invokeMethod(
        this, [this, text = QString::fromStdString(line)] { appendOnUiThread(text); },
        Qt::QueuedConnection);
}

void RunLogView::appendOnUiThread(const QString& line) {
    QScrollBar* bar = verticalScrollBar();
    const bool followEnd = bar->value() == bar->maximum();

    // Lines arrive with CR LF; the document keeps its paragraphs with plain line feeds.
    QString text = line;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);

    if (followEnd) {
        bar->setValue(bar->maximum());
    }
}

}  // namespace quobix
