#pragma once
// The session's harvests (harvests.h) as the session itself and the tests see them: besides
// the front ends' face, what one item of the next run reads and the pipeline it passes.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "harvest/run/harvest_run.h"
#include "harvest/run/item_pipeline.h"
#include "harvest/run/offer_previewer.h"
#include "harvest/run/run_events.h"
#include "session/copied_offer_notes.h"
#include "session/harvests.h"
#include "session/journalled_rows.h"
#include "session/login_tracking_events.h"
#include "session/offer_preview.h"
#include "session/package_finishing.h"
#include "session/progress_tracking_events.h"
#include "session/run_dialogs.h"
#include "session/run_journal.h"
#include "session/session_state.h"
#include "shell/hosts.h"
#include "shell/user_message.h"

namespace quobix {

class HarvestSession : public Harvests {
public:
    explicit HarvestSession(HarvestSessionSetup setup);
    ~HarvestSession() override;
    HarvestSession(const HarvestSession&) = delete;
    HarvestSession& operator=(const HarvestSession&) = delete;

    // Harvests:
    SessionState& state() override { return m_state; }
    void choosePackageFile(const std::string& chosenFile) override;
    StartResult startRun(RunStart how = RunStart::Fresh) override;
    std::filesystem::path unfinishedRunJournal() const override;
    bool discardUnfinishedRun() override;
    std::filesystem::path unfinishedDefaultRun() const override;
    void togglePause() override;
    std::string pauseCaption() const override;
    StopAnswer stopClicked() override;
    bool stop(StopMode mode) override;
    bool running() const override;
    bool waitUntilIdle(std::chrono::milliseconds timeout) override;
    WizardOptions wizardOptions() const override;
    void setWizardOptions(const WizardOptions& options) override;
    void setBrandWords(std::vector<std::string> words) override;
    std::optional<FinishingResult> lastFinishing() const override;
    std::shared_ptr<PreviewTicket> startPreview(std::string offerId,
                                                std::function<void(OfferPreview)> done) override;

    // The choices a run started now would make: the package kind, the wizard's last choices,
    // the row options in force.
    RunChoices nextRunChoices() const;
    // What one item of a run started now reads: nextRunChoices, the options in force, the
    // Brand-word list; no picture folder.
    RunInputs itemInputs() const;
    RunInputs itemInputs(const RunChoices& choices) const;
    // The stages every item passes (standardPipeline() unless replaced).
    void setPipeline(ItemPipeline pipeline);

private:
    friend class HarvestSessionProbe;  // the tests' way to the run itself

    // The steps of startRun, in their order. A refusal leaves what the steps before it
    // changed: the package path, the ticked login box, the removed rows.

    // What the journal of the run being resumed says of it.
    struct EarlierRun {
        RunChoices choices;
        std::optional<PackageWriting> packageWriting;
    };

    // Checks: an unfinished run into the package file (its choices read into `earlier` when
    // resumed), a journal that cannot be used or that another run writes, an empty list.
    std::optional<StartResult> checkUnfinishedRunAndList(RunStart how,
                                                         std::optional<EarlierRun>& earlier);
    std::optional<StartResult> checkJournal(RunStart how, std::optional<EarlierRun>& earlier);
    // Asks HarvestSessionSetup::resumeCheck; `packageIsTheRunsOwn`: the run wrote its package.
    std::optional<StartResult> acceptResume(const RunChoices* earlier, bool packageIsTheRunsOwn);
    StartResult startRunSteps(RunStart how);
    // Folders: the default package path in the desktop folder when none was chosen, and the
    // package texts derived from the path.
    void preparePackagePath();
    // A package file that is there already: replaced or appended to as the user answers;
    // one the resumed run wrote itself is written again, its earlier rows kept, unasked.
    std::optional<StartResult> choosePackageWrite(PackageKind kind,
                                                  const std::optional<EarlierRun>& earlier);
    void askForLoginOnce();
    // At most kMaxRunItems rows; the rows without an ID leave the list.
    std::optional<StartResult> takeRunRows();
    // The Generation wizard; its answer becomes the last confirmed choices. False when it
    // was cancelled.
    bool confirmWizard();
    // The journal made (or taken again on a resume), the list locked, its rows split by the
    // journal and the run set up.
    StartResult startWorkers(const RunChoices& choices, bool resume);
    RunInputs runInputs(const RunChoices& choices, const Options& runOptions) const;
    HarvestRunSetup runSetup(const RunChoices& choices, JournalledRows rows,
                             std::shared_ptr<RunJournal> journal);
    // The run's end, after the finishing or instead of it: the list unlocked, the journal
    // closed, or deleted when a stop dropped the run.
    void endRun(RunJournal* journal);

    void derivePackageTexts();
    // The journal of a fresh run; nullptr when another run has just made one. Fails when
    // none can be written.
    Result<std::unique_ptr<RunJournal>> createJournal(const RunChoices& choices);

    // The journal a resume took at its check, with what it held, until its workers start.
    struct ResumedJournal {
        std::unique_ptr<RunJournal> journal;
        RunJournalContents contents;
    };

    HarvestSessionSetup m_setup;
    ResumedJournal m_resumed;
    SessionState m_state;
    ProgressTrackingEvents m_progressEvents{m_setup.events};
    // The catalogue of copied offers, and the notes on the rows it holds as they come in.
    CatalogueHandle m_catalogue;
    CopiedOfferNotes m_copiedNotes{m_setup.list, m_catalogue, m_setup.log};
    LoginTrackingEvents m_runEvents{m_progressEvents, m_state.loginAddress()};
    mutable std::mutex m_mutex;  // the values below
    std::vector<std::string> m_brandWords;
    WizardOptions m_wizard;
    ItemPipeline m_pipeline;
    std::optional<FinishingResult> m_lastFinishing;
    // The user-interface thread's: how the next run writes its package.
    PackageWrite m_packageWrite = PackageWrite::Replace;
    std::optional<std::string> m_earlierPackagePart;
    std::unordered_set<std::string> m_packageOffers;  // the offers the package holds already
    // The stop question while it is open, and whether the run it would ask about has ended;
    // the run's end withdraws the question.
    std::shared_ptr<StopQuestionWithdrawal> m_openStopQuestion;
    bool m_runEnded = true;
    // Set by a stop that drops what is done: the run's journal goes with it. Under its own
    // mutex, so that the run's end reads the stop's final word.
    std::mutex m_dropMutex;
    bool m_dropJournal = false;
    // Before the run: its previews end after the run's workers, both before the rest goes.
    OfferPreviewer m_previewer;
    std::unique_ptr<HarvestRun> m_run;  // last: its workers end before the rest goes
};

}  // namespace quobix
