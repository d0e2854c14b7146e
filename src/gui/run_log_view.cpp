#include "gui/run_log_view.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "gui/dialog_provider.h"

namespace quobix {
namespace {

const char* kLogFileFilter = "日志文件(*.txt)";
const char* kLogFileSuffix = "txt";

QString dropNoticeText(qint64 dropped, int limit) {
    return QStringLiteral(
               "较早的 %1 行已不在此显示（这里只留最近的 %2 行），"
               "右键“保存日志…”可保存全部记录。")
        .arg(dropped)
        .arg(limit);
}

}  // namespace

RunLogView::RunLogView(QWidget* parent, int lineLimit)
    : QPlainTextEdit(parent), m_lineLimit(lineLimit) {
    setObjectName(QStringLiteral("编辑框2"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &RunLogView::flush);

    // The seller scrolling up stops the view from following; scrolling back to the end
    // starts it again. The view's own moves while it inserts or trims do not count.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_inserting) {
            m_follow = value >= verticalScrollBar()->maximum();
        }
    });

    m_dropNotice = new QLabel(this);
    m_dropNotice->setObjectName(QStringLiteral("日志截断提示"));
    m_dropNotice->setWordWrap(false);
    m_dropNotice->setStyleSheet(QStringLiteral("QLabel { color: #666; padding: 1px 4px; }"));
    m_dropNotice->hide();
}

RunLogView::~RunLogView() = default;

void RunLogView::appendLine(const std::string& line) {
    // The line is copied now: the caller's string may be gone by the time the UI thread gets
    // to it. Posting with `this` as context drops the call if the view has gone meanwhile.
    bool queueBatch = false;
    {
        const std::lock_guard lock(m_pendingMutex);
        m_pending << QString::fromStdString(line);
        queueBatch = !m_batchQueued;
        m_batchQueued = true;
    }
    if (queueBatch) {
        QMetaObject::invokeMethod(
            this, [this] { scheduleBatch(); }, Qt::QueuedConnection);
    }
}

void RunLogView::scheduleBatch() {
    if (m_batchTimer.isActive()) {
        return;
    }
    const auto interval = static_cast<qint64>(kRunLogBatchInterval.count());
    const qint64 since = m_sinceBatch.isValid() ? m_sinceBatch.elapsed() : interval;
    if (since >= interval) {
        flush();
    } else {
        m_batchTimer.start(static_cast<int>(interval - since));
    }
}

void RunLogView::flush() {
    QStringList lines;
    {
        const std::lock_guard lock(m_pendingMutex);
        lines.swap(m_pending);
        m_batchQueued = false;
    }
    m_batchTimer.stop();
    if (lines.isEmpty()) {
        return;
    }
    m_sinceBatch.start();

    QString text = lines.join(QString());
    spill(text);
    // Lines arrive with CR LF; the document keeps its paragraphs with plain line feeds.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    m_inserting = true;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    keepToLimit();
    if (m_follow) {
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    m_inserting = false;
}

void RunLogView::followNewLines() {
    m_follow = true;
    m_inserting = true;
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    m_inserting = false;
}

void RunLogView::keepToLimit() {
    QTextDocument* doc = document();
    // Text that ends with a line end leaves an empty last paragraph: it is no line.
    const int lines = doc->blockCount() - (doc->lastBlock().text().isEmpty() ? 1 : 0);
    const int excess = lines - m_lineLimit;
    if (excess <= 0) {
        return;
    }
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    cursor.removeSelectedText();
    m_dropped += excess;

    m_dropNotice->setText(dropNoticeText(m_dropped, m_lineLimit));
    if (m_dropNotice->isHidden()) {
        m_dropNotice->show();
        placeDropNotice();
    }
}

void RunLogView::placeDropNotice() {
    if (m_dropNotice->isHidden()) {
        return;
    }
    const int height = m_dropNotice->sizeHint().height();
    setViewportMargins(0, height, 0, 0);
    const QRect area = contentsRect();
    m_dropNotice->setGeometry(area.left(), area.top(), area.width(), height);
}

void RunLogView::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    placeDropNotice();
}

void RunLogView::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    // The view may have been given lines while it was not on screen: once it has laid them
    // out, the newest is in sight if the view follows.
    QTimer::singleShot(0, this, [this] {
        if (m_follow) {
            followNewLines();
        }
    });
}

void RunLogView::spill(const QString& lines) {
    if (m_spillFailed) {
        return;
    }
    if (!m_spillOpen) {
        // Created for the user alone (mode 0600) and removed with the view.
        m_spill.setFileTemplate(QDir::temp().filePath(QStringLiteral("quobix-log-XXXXXX.txt")));
        if (!m_spill.open()) {
            m_spillFailed = true;
            qWarning("The run log cannot keep its lines for saving: %s",
                     qPrintable(m_spill.errorString()));
            return;
        }
        m_spillOpen = true;
    }
    const QByteArray bytes = lines.toUtf8();
    if (m_spill.write(bytes) != bytes.size()) {
        m_spillFailed = true;
        qWarning("The run log cannot keep its lines for saving: %s",
                 qPrintable(m_spill.errorString()));
    }
}

bool RunLogView::saveTo(const QString& file) {
    flush();
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (m_spillOpen && !m_spillFailed) {
        if (!m_spill.flush()) {
            return false;
        }
        QFile in(m_spill.fileName());
        if (!in.open(QIODevice::ReadOnly)) {
            return false;
        }
        while (!in.atEnd()) {
            const QByteArray chunk = in.read(1 << 20);
            if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
                return false;
            }
        }
    } else {
        // Only what the view still holds: the lines could not be kept aside.
        QString text = toPlainText();
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) {
            text += QLatin1Char('\n');
        }
        text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        const QByteArray bytes = text.toUtf8();
        if (out.write(bytes) != bytes.size()) {
            return false;
        }
    }
    return out.commit();
}

void RunLogView::saveWithDialog() {
    if (m_dialogs == nullptr) {
        return;
    }
    const QString file = m_dialogs->saveFileName(this, QString::fromUtf8(kLogFileFilter),
                                                 QString::fromUtf8(kLogFileSuffix));
    if (file.isEmpty()) {
        return;  // cancelled
    }
    if (!saveTo(file)) {
        m_dialogs->information(
            this, QStringLiteral("提示"),
            QStringLiteral("日志无法保存到：\n%1").arg(QDir::toNativeSeparators(file)));
    }
}

QMenu* RunLogView::createLogContextMenu() {
    QMenu* menu = createStandardContextMenu();
    menu->addSeparator();
    QAction* save = menu->addAction(QString::fromUtf8(kSaveLogAction));
    save->setEnabled(m_dialogs != nullptr);
    connect(save, &QAction::triggered, this, &RunLogView::saveWithDialog);
    return menu;
}

void RunLogView::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createLogContextMenu());
    menu->exec(event->globalPos());
}

}  // namespace quobix
