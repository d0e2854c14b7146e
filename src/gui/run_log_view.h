#pragma once
// The Run log box "编辑框2" on the tab "操作记录": the GUI's sink for the core's Run log.
// Workers log from their own threads; every line is carried to the UI thread by a queued
// call and appended whole at the end, so lines never interleave and nobody touches the
// widget off its thread.

#include <QPlainTextEdit>

#include "shell/run_log.h"

namespace quobix {

class RunLogView : public QPlainTextEdit, public RunLog {
    Q_OBJECT
public:
    explicit RunLogView(QWidget* parent = nullptr);

protected:
    void appendLine(const std::string& line) override;

private:
    void appendOnUiThread(const QString& line);
};

}  // namespace quobix
