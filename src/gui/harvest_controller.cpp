#include "gui/harvest_controller.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "base/path_text.h"
#include "gui/collect_page.h"
#include "gui/dialog_provider.h"
#include "gui/item_list_model.h"
#include "gui/item_list_panel.h"
#include "gui/main_window.h"
#include "gui/preview_dialog.h"
#include "gui/queued_run_events.h"
#include "gui/run_log_view.h"
#include "gui/summary_window.h"
#include "session/item_rows.h"
#include "session/package_target.h"
#include "session/progress_text.h"
#include "session/run_journal.h"
#include "shell/wizard_options.h"

namespace quobix {
namespace {

// How long the program's end waits for a run to leave; the workers react within a fraction
// of a second, and a package being written is worth the wait.
constexpr std::chrono::seconds kExitWait{60};

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The windows a run asks for, over the main window and the dialog provider. Called on the
// user-interface thread only (run start and the stop button).
class HarvestController::Dialogs : public RunDialogs {
public:
    Dialogs(MainWindow& window, DialogProvider& provider)
        : m_window(window), m_provider(provider) {}

    void showMessage(const UserMessage& message) override {
        quobix::showMessage(m_provider, &m_window, message);
    }

    void openLoginWindow(const std::string& address) override { m_window.openLoginWindow(address); }

    std::optional<WizardOptions> openWizard(const WizardOptions& last) override {
        return m_window.openGenerationWizard(last);
    }

    ExistingPackageAnswer askExistingPackage(const UserMessage& question,
                                             ExistingPackageAnswer suggested) override {
        // The buttons in the order of the answers.
        switch (m_provider.choose(
            &m_window, fromUtf8(question.title), fromUtf8(question.text),
            {QStringLiteral("覆盖"), QStringLiteral("追加"), QStringLiteral("取消")},
            static_cast<int>(suggested))) {
            case 0:
                return ExistingPackageAnswer::Overwrite;
            case 1:
                return ExistingPackageAnswer::Append;
            default:
                return ExistingPackageAnswer::Cancel;
        }
    }

    StopAnswer askStop(const UserMessage& question, StopQuestionWithdrawal& withdrawal) override {
        QuestionCloser closer;
        withdrawal.whenWithdrawn([&closer] { closer.requestClose(); });
        const QMessageBox::StandardButton answer = m_provider.closableQuestion(
            &m_window, fromUtf8(question.title), fromUtf8(question.text),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, closer);
        withdrawal.windowClosed();
        switch (answer) {
            case QMessageBox::Yes:
                return StopAnswer::Yes;
            case QMessageBox::No:
                return StopAnswer::No;
            default:
                return StopAnswer::Cancel;
        }
    }

private:
    MainWindow& m_window;
    DialogProvider& m_provider;
};

HarvestController::HarvestController(const HarvestControllerContext& context)
    : m_context(context),
      m_events(std::make_unique<QueuedRunEvents>(context.list)),
      m_dialogs(std::make_unique<Dialogs>(context.window, context.dialogs)) {
    m_session = openHarvests(HarvestSessionSetup{
        m_context.list, m_context.options, WizardOptions{}, *m_context.page.runLog(), *m_events,
        *m_dialogs, m_context.hosts, m_context.desktop, SecurityCheckPolicy::PauseAll, std::nullopt,
        m_context.optionsDir, m_context.saveList});

    CollectPage& page = m_context.page;
    connect(page.itemList(), &ItemListPanel::previewRequested, this,
            &HarvestController::previewRow);
    connect(page.changePathButton(), &QPushButton::clicked, this,
            &HarvestController::choosePackageFile);
    connect(page.startButton(), &QPushButton::clicked, this, &HarvestController::startRun);
    connect(page.pauseButton(), &QPushButton::clicked, this, &HarvestController::togglePause);
    connect(page.stopButton(), &QPushButton::clicked, this, &HarvestController::stopRun);
    // A path typed by hand is the package file, as one chosen with "更改" is.
    connect(page.savePathBox(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_session->state().setSavePath(text.toStdString()); });

    connect(m_events.get(), &QueuedRunEvents::phaseChanged, this, &HarvestController::applyPhase);
    connect(m_events.get(), &QueuedRunEvents::pauseCaptionSet, page.pauseButton(),
            &QPushButton::setText);
    connect(m_events.get(), &QueuedRunEvents::savePathSet, page.savePathBox(), &QLineEdit::setText);
    connect(m_events.get(), &QueuedRunEvents::progressMade, this, &HarvestController::showProgress);
    connect(m_events.get(), &QueuedRunEvents::figuresMade, this, &HarvestController::showFigures);
    connect(m_events.get(), &QueuedRunEvents::summaryReady, this, &HarvestController::showSummary);
}

HarvestController::~HarvestController() {
    // The workers and the previews end here, before the run log and the list view they
    // report to.
    m_session.reset();
}

void HarvestController::previewRow(std::size_t row) {
    const std::string offerId = m_context.list.row(row).id;
    auto* dialog = new PreviewDialog(QString::fromStdString(offerId), &m_context.window);
    // The result comes on the preview's thread and is shown on this one, when the dialog is
    // still open by then.
    QPointer<PreviewDialog> target(dialog);
    dialog->setTicket(m_session->startPreview(offerId, [this, target](OfferPreview preview) {
        QMetaObject::invokeMethod(
            this,
            [target, preview = std::move(preview)] {
                if (target) {
                    target->showPreview(preview);
                }
            },
            Qt::QueuedConnection);
    }));
    dialog->show();
}

void HarvestController::choosePackageFile() {
    const QString file =
        // The run asks what becomes of a package already there: 覆盖, 追加 or 取消.
        m_context.dialogs.laterSaveFileName(&m_context.window, qtNameFilter(kPackageFileFilter),
                                            qtDefaultSuffix(kPackageFileExtension));
    if (file.isEmpty()) {
        return;  // cancelled: nothing changes
    }
    m_session->choosePackageFile(file.toStdString());
    if (m_context.packagePathChosen && !m_session->state().savePathIsDefault()) {
        m_context.packagePathChosen(m_session->state().savePath());
    }
}

void HarvestController::restorePackagePath(const std::string& path) {
    m_session->choosePackageFile(path);
}

void HarvestController::startRun() {
    if (m_context.settleOptions && !m_context.settleOptions()) {
        return;
    }
    if (m_session->startRun() != StartResult::UnfinishedRun) {
        return;
    }
    if (askResume(m_session->unfinishedRunJournal())) {
        m_session->startRun(RunStart::Resume);
        return;
    }
    m_session->discardUnfinishedRun();
    m_session->startRun();
}

void HarvestController::offerUnfinishedRun() {
    if (m_session->running()) {
        return;
    }
    const std::filesystem::path journal = m_session->unfinishedDefaultRun();
    if (journal.empty()) {
        return;
    }
    if (!askResume(journal)) {
        // One that could not be deleted is offered again at the next start.
        static_cast<void>(discardRunJournal(journal));
        return;
    }
    m_session->choosePackageFile(utf8Of(packageOfRunJournal(journal)));
    m_session->startRun(RunStart::Resume);
}

bool HarvestController::askResume(const std::filesystem::path& journal) {
    const auto read = readRunJournal(journal);
    const UserMessage question = unfinishedRunQuestion(
        utf8Of(packageOfRunJournal(journal).filename()), read ? read->entries.size() : 0);
    return m_context.dialogs.choose(&m_context.window, fromUtf8(question.title),
                                    fromUtf8(question.text),
                                    {fromUtf8(kResumeButton), fromUtf8(kDiscardButton)}, 0) == 0;
}

void HarvestController::togglePause() {
    m_session->togglePause();
}

void HarvestController::stopRun() {
    m_session->stopClicked();
}

bool HarvestController::endForExit() {
    if (!m_session->running()) {
        return true;
    }
    if (m_session->stopClicked() == StopAnswer::Cancel) {
        return false;
    }
    // "是" or "否" has asked the workers to leave, or the run was ending anyway: let them, so
    // the program never ends in the middle of writing a package.
    m_session->waitUntilIdle(kExitWait);
    return true;
}

void HarvestController::applyPhase(RunPhase phase) {
    CollectPage& page = m_context.page;
    // The lines logged before the change come first.
    page.runLog()->flush();
    page.applyRunPhase(phase);
    QProgressBar* bar = page.progressBar();
    if (phase == RunPhase::Running) {
        m_progressDone = 0;
        bar->setRange(0, 0);
        bar->show();
        page.progressText()->clear();
        page.progressText()->show();
        m_context.window.showRunProgress();
    } else {
        bar->hide();
        page.progressText()->hide();
        page.itemList()->model()->setRunPaused(false);
        // A seller who scrolled up during the run sees its last lines at its end.
        page.runLog()->followNewLines();
    }
}

void HarvestController::showFigures(const RunProgressFigures& figures) {
    CollectPage& page = m_context.page;
    if (page.progressText()->isHidden()) {
        return;  // the last figures of a run that has ended
    }
    page.progressText()->setText(QString::fromStdString(progressText(figures)));
    page.itemList()->model()->setRunPaused(figures.paused);
}

void HarvestController::showProgress(qulonglong done, qulonglong total) {
    QProgressBar* bar = m_context.page.progressBar();
    // Workers report in whatever order their calls were queued; the figure only grows.
    m_progressDone = std::max(m_progressDone, done);
    // The bar would paint itself at once whenever its value moves it; with its updates held
    // it is painted with the log's next lines instead, in one pass over the window.
    bar->setUpdatesEnabled(false);
    bar->setRange(0, static_cast<int>(total));
    bar->setValue(static_cast<int>(std::min(m_progressDone, total)));
    bar->setUpdatesEnabled(true);
}

SummaryWindow* HarvestController::summaryWindow() const {
    return m_summary;
}

void HarvestController::showSummary(const RunSummary& summary) {
    // The run's last lines are in the log before its summary shows.
    m_context.page.runLog()->flush();
    // The box shows where the package went; the session has its default text back, so the
    // next run still gets a file of its own unless the user chooses one.
    if (!summary.packagePath.empty()) {
        m_context.page.savePathBox()->setText(fromUtf8(summary.packagePath));
    }
    m_summary = new SummaryWindow(summary, m_context.dialogs, &m_context.window);
    m_summary->showCentred();
    emit packageFinished();
}

}  // namespace quobix
