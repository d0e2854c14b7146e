#pragma once
// A run as the command line shows it: the summary on standard output, and the windows a run
// start asks for answered without a window (messages to standard error, the wizard's answer
// by the flags, the login window never, a package file there already as the flags said).

#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>

#include "session/run_dialogs.h"
#include "session/run_events.h"
#include "shell/wizard_options.h"

namespace quobix::cli {

class ConsoleProgress;

class ConsoleEvents : public RunEvents {
public:
    // With `progress`, the run's figures are shown on it (a run of one item goes without).
    ConsoleEvents(std::ostream& out, std::mutex& outMutex, ConsoleProgress* progress = nullptr)
        : m_out(out), m_outMutex(outMutex), m_progress(progress) {}

    void runPhaseChanged(RunPhase phase) override;
    void progressFigures(const RunProgressFigures& figures) override;
    void summary(const RunSummary& summary) override;

private:
    std::ostream& m_out;
    std::mutex& m_outMutex;
    ConsoleProgress* m_progress;
};

class ConsoleDialogs : public RunDialogs {
public:
    ConsoleDialogs(std::ostream& err, const WizardOptions& flags) : m_err(err), m_flags(flags) {}

    void showMessage(const UserMessage& message) override;
    void openLoginWindow(const std::string&) override {}
    std::optional<WizardOptions> openWizard(const WizardOptions&) override { return m_flags; }
    StopAnswer askStop(const UserMessage&, StopQuestionWithdrawal&) override {
        return StopAnswer::Yes;
    }
    // Answered by --append and --overwrite, checked before the run starts.
    ExistingPackageAnswer askExistingPackage(const UserMessage&, ExistingPackageAnswer) override {
        return m_existing;
    }
    void refuseAppend(const std::string& file, PackageKind kind) override;

    void setExistingPackageAnswer(ExistingPackageAnswer answer) { m_existing = answer; }

private:
    std::ostream& m_err;
    WizardOptions m_flags;
    ExistingPackageAnswer m_existing = ExistingPackageAnswer::Cancel;
};

}  // namespace quobix::cli
