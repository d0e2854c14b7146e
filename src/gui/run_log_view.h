#pragma once
// The Run log box "编辑框2" on the tab "操作记录": the GUI's sink for the core's Run log.
//
// Workers log from their own threads. A line is queued whole (lines never interleave) and
// the queue reaches the widget in batches: the first line after a quiet spell at once, the
// rest at most every kRunLogBatchInterval, so a fast run repaints the log a few times a
// second instead of once per line. flush() puts the queue into the view at once; the run's
// end calls it, so the summary never comes before the lines it sums up.
//
// The view keeps the newest kRunLogLineLimit lines and says so above them when it has let
// older ones go. Every line the log was given also goes, as UTF-8, into a scratch file that
// only the user can read, so "保存日志…" in the context menu writes the whole log however
// long it has grown, while memory stays bounded by the view's limit.

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>
#include <chrono>
#include <mutex>

#include "shell/run_log.h"

class QLabel;
class QMenu;

namespace quobix {

class DialogProvider;

// How many lines the view keeps; older ones leave the view (the saved log keeps them).
inline constexpr int kRunLogLineLimit = 50'000;
// The shortest time between two batches of lines reaching the view.
inline constexpr std::chrono::milliseconds kRunLogBatchInterval{500};
inline constexpr const char* kSaveLogAction = "保存日志…";

class RunLogView : public QPlainTextEdit, public RunLog {
    Q_OBJECT
public:
    explicit RunLogView(QWidget* parent = nullptr, int lineLimit = kRunLogLineLimit);
    ~RunLogView() override;

    // Where "保存日志…" asks for the file and reports a failed write.
    void setDialogProvider(DialogProvider* dialogs) { m_dialogs = dialogs; }

    // Every line logged so far into the view, now.
    void flush();
    // A run starts: the view goes to the end with its next line and follows the new lines
    // again, even if the seller had scrolled up during an earlier run.
    void followNewLines();
    // Whether the view keeps the newest line in sight as lines come; false while the seller
    // has scrolled up.
    bool followsNewLines() const { return m_follow; }

    // How many of the lines logged so far have left the view.
    qint64 droppedLines() const { return m_dropped; }
    // The notice above the lines, shown once some have left the view.
    QLabel* dropNotice() const { return m_dropNotice; }

    // The whole log, lines that left the view included, as UTF-8 with CR LF line ends.
    // False when the file cannot be written.
    bool saveTo(const QString& file);
    // "保存日志…": asks for a file and saves the whole log into it.
    void saveWithDialog();
    // The context menu: the standard entries and "保存日志…". The caller owns it.
    QMenu* createLogContextMenu();

protected:
    void appendLine(const std::string& line) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void scheduleBatch();
    void keepToLimit();
    void placeDropNotice();
    void spill(const QString& lines);

    const int m_lineLimit;
    DialogProvider* m_dialogs = nullptr;

    // Lines from any thread, waiting for the UI thread.
    std::mutex m_pendingMutex;
    QStringList m_pending;
    bool m_batchQueued = false;

    QTimer m_batchTimer;
    QElapsedTimer m_sinceBatch;
    bool m_follow = true;
    bool m_inserting = false;
    qint64 m_dropped = 0;
    QLabel* m_dropNotice = nullptr;

    // Every line so far; opened with the first one. Without it (no writable temporary
    // folder) saving writes what the view holds.
    QTemporaryFile m_spill;
    bool m_spillOpen = false;
    bool m_spillFailed = false;
};

}  // namespace quobix
