#pragma once
// The collection tab "采集": the save-path row, the address bar, the Item list with its
// buttons, the run buttons and, below them, the tab "操作记录" with the Run log.
//
// The address bar and the run buttons belong to address entry and to the harvest run; they
// are built here so that those parts only connect to them. Until a part takes a control
// over, the control is disabled rather than pretending to work.
//
// The run decides which controls work in which phase (kRunControlStates); the page only
// applies that table.

#include <QWidget>
#include <filesystem>

#include "session/collecting.h"
#include "session/run_events.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace quobix {

class DialogProvider;
class ItemList;
class ItemListPanel;
class RunLogView;

class CollectPage : public QWidget {
    Q_OBJECT
public:
    CollectPage(ItemList& list, DialogProvider& dialogs, std::filesystem::path dataFolder,
                QWidget* parent = nullptr);

    // Save-path row.
    QLineEdit* savePathBox() const { return m_savePath; }
    QPushButton* changePathButton() const { return m_changePath; }
    // Address bar.
    QLabel* addressCaption() const { return m_addressCaption; }
    QLineEdit* addressBox() const { return m_address; }
    QPushButton* addButton() const { return m_add; }
    // Item list.
    ItemListPanel* itemList() const { return m_itemList; }
    // Run buttons.
    QPushButton* startButton() const { return m_start; }
    QPushButton* pauseButton() const { return m_pause; }
    QPushButton* stopButton() const { return m_stop; }
    // Items done out of the run's total; shown only while a run goes.
    QProgressBar* progressBar() const { return m_progress; }
    // Beside the bar while a run goes: done, failed, left and the time left, or "已暂停".
    QLabel* progressText() const { return m_progressText; }
    // The tab "操作记录" and its Run log.
    QTabWidget* logTabs() const { return m_logTabs; }
    RunLogView* runLog() const { return m_runLog; }

    // The control the run's table names.
    QWidget* runControl(RunControlId control) const;
    // Enables and disables the controls as the table says for `phase`.
    void applyRunPhase(RunPhase phase);
    RunPhase runPhase() const { return m_phase; }

    // Address entry calls this once it has connected "添加到列表"; until then the button stays
    // disabled in every phase, because a click would do nothing.
    void takeOverAddButton();
    // While addresses are being collected, "添加到列表" and "生成数据包" wait for the end.
    void setCollecting(bool collecting);

private:
    QLineEdit* m_savePath;
    QPushButton* m_changePath;
    QLabel* m_addressCaption;
    QLineEdit* m_address;
    QPushButton* m_add;
    ItemListPanel* m_itemList;
    QPushButton* m_start;
    QPushButton* m_pause;
    QPushButton* m_stop;
    QTabWidget* m_logTabs;
    RunLogView* m_runLog;
    QProgressBar* m_progress;
    QLabel* m_progressText;
    RunPhase m_phase = RunPhase::Idle;
    bool m_addButtonTaken = false;
    bool m_collecting = false;
};

}  // namespace quobix
