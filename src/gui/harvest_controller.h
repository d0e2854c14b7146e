#pragma once
// The Harvest run in the desktop program: the buttons of the collection tab ("更改",
// "生成数据包", "暂停"/"继续", "停止") turned into calls of the core's Harvests, and the
// run's events turned into widget updates: the control table per phase, the pause button's
// caption, the Save-path box, the progress bar and the Summary window. The windows a run
// asks for (messages, the login window, the generation wizard, the stop question) open
// through the dialog provider, so tests answer them.

#include <QObject>
#include <QPointer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "session/harvests.h"
#include "shell/hosts.h"

namespace quobix {

class CollectPage;
class DialogProvider;
class ItemList;
class MainWindow;
class Options;
class QueuedRunEvents;
class SummaryWindow;

struct HarvestControllerContext {
    MainWindow& window;
    CollectPage& page;
    ItemList& list;
    Options& options;
    DialogProvider& dialogs;
    Hosts hosts;
    std::filesystem::path desktop;  // where default packages go
    std::filesystem::path optionsDir;
    // Writes the Item list where it is kept, at the end of a run (ItemListKeeper).
    std::function<bool()> saveList;
    // Before a run starts: unsaved options saved or dropped; false when the seller went back
    // ("取消"), and the run does not start. Empty: nothing to settle.
    std::function<bool()> settleOptions;
    // The seller chose this package path with "更改": kept for the next start.
    std::function<void(const std::string&)> packagePathChosen;
};

class HarvestController : public QObject {
    Q_OBJECT
public:
    explicit HarvestController(const HarvestControllerContext& context);
    ~HarvestController() override;  // ends a run that still goes, writing nothing

    // The package path kept from the last program run, put back into the Save-path box.
    void restorePackagePath(const std::string& path);

    Harvests& session() { return *m_session; }

    // The buttons.
    void choosePackageFile();  // "更改"
    // "生成数据包". When the package file has an unfinished run beside it, the question
    // "上次生成数据包未完成…" decides: "继续" resumes it, "放弃" discards it and starts afresh.
    void startRun();
    void togglePause();  // "暂停" / "继续"
    void stopRun();      // "停止"

    // The program is about to end. While a run goes the stop question decides what happens
    // to the items done so far ("是": package them, "否": drop them); the run then ends before
    // this returns. False when the user answered "取消": the run, and the program, go on.
    bool endForExit();

    // Start-up: the newest unfinished run into the default package folder (the program
    // ended or crashed in the middle of it) is offered with "上次生成数据包未完成…": "继续"
    // resumes it into its own package file, "放弃" deletes its journal.
    void offerUnfinishedRun();

    // "预览": the row's offer through the whole pipeline on a thread of its own, with the
    // wizard's last choices and the options in force, shown in a PreviewDialog. Nothing is
    // written to a package, the list or the picture folder.
    void previewRow(std::size_t row);

    // The Summary window of the last finished run while it is open.
    SummaryWindow* summaryWindow() const;

signals:
    // A run went through Package finishing: it finished, or was stopped with packaging.
    void packageFinished();

private:
    class Dialogs;

    // The question about the unfinished run whose journal is `journal`: true for "继续".
    bool askResume(const std::filesystem::path& journal);
    void applyPhase(RunPhase phase);
    void showProgress(qulonglong done, qulonglong total);
    void showFigures(const RunProgressFigures& figures);
    void showSummary(const RunSummary& summary);

    HarvestControllerContext m_context;
    std::unique_ptr<QueuedRunEvents> m_events;
    std::unique_ptr<Dialogs> m_dialogs;
    QPointer<SummaryWindow> m_summary;
    qulonglong m_progressDone = 0;
    // Last: its workers end while everything they report to is still there.
    std::unique_ptr<Harvests> m_session;
};

}  // namespace quobix
