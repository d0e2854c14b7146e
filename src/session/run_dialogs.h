#pragma once
// The windows that a run start and the stop button open, asked for through this seam so that
// the desktop program shows them while the command line and the tests answer them.

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "shell/package_kind.h"
#include "shell/user_message.h"
#include "shell/wizard_options.h"

namespace quobix {

enum class StopAnswer {
    Yes,
    No,
    Cancel,
    // Never an answer of the question itself: HarvestSession::stopClicked() returns it when
    // the run ended while the question was open, so that nothing was left to stop.
    RunEnded,
};

// The stop question's tie to the run it asks about. The workers go on while the question is
// open; when the run ends meanwhile, it withdraws the question, and the window showing it
// closes itself. Safe from any thread.
class StopQuestionWithdrawal {
public:
    // The window is up: `close` is called once when the question is withdrawn, on the
    // thread that withdraws it, or here at once when that happened already. It must hand the
    // closing to the window's own thread and return.
    void whenWithdrawn(std::function<void()> close) {
        std::unique_lock lock(m_mutex);
        m_close = std::move(close);
        if (m_withdrawn && m_close) {
            m_close();
            m_close = nullptr;
        }
    }

    // The window has gone: no call of `close` is in progress or comes after this returns.
    void windowClosed() {
        std::lock_guard lock(m_mutex);
        m_close = nullptr;
    }

    // The run has ended.
    void withdraw() {
        std::lock_guard lock(m_mutex);
        m_withdrawn = true;
        if (m_close) {
            m_close();
            m_close = nullptr;
        }
    }

    bool withdrawn() const {
        std::lock_guard lock(m_mutex);
        return m_withdrawn;
    }

private:
    mutable std::mutex m_mutex;
    bool m_withdrawn = false;
    std::function<void()> m_close;
};

// What becomes of a package file that is there already at a run's start: "覆盖" replaces it
// with this run's rows, "追加" adds them after its own, "取消" keeps it and starts nothing.
enum class ExistingPackageAnswer { Overwrite, Append, Cancel };

// Every call is modal.
class RunDialogs {
public:
    virtual ~RunDialogs() = default;
    virtual void showMessage(const UserMessage& message) = 0;
    // The login window, opened at `address`; returns when the user has closed it.
    virtual void openLoginWindow(const std::string& address) = 0;
    // The Generation wizard, showing `last` (the choices of the last "确认"). The seller's
    // answer: the choices of "确认"; `last` again when the window was closed with its close
    // box (the run goes on as before); std::nullopt for "取消" (the run does not start).
    virtual std::optional<WizardOptions> openWizard(const WizardOptions& last) = 0;
    // The stop question ("是", "否", "取消"). A window that `withdrawal` closes returns
    // without an answer of the user's (any value: the caller looks at the withdrawal first).
    virtual StopAnswer askStop(const UserMessage& question, StopQuestionWithdrawal& withdrawal) = 0;
    // Asked when the package file chosen for a run is there already. `suggested` is the
    // answer Enter gives: Append when the package is of the run's kind, else Cancel (never
    // Overwrite: a slip of the key must not cost the seller a package). Front ends that
    // cannot ask (test scripts) replace it.
    virtual ExistingPackageAnswer askExistingPackage(const UserMessage& question,
                                                     ExistingPackageAnswer suggested) {
        static_cast<void>(question);
        static_cast<void>(suggested);
        return ExistingPackageAnswer::Overwrite;
    }
    // "追加" was the answer, but the file there is not a package of the run's `kind`: the run
    // does not start. Shown as a message unless the front end says it its own way.
    virtual void refuseAppend(const std::string& file, PackageKind kind);
};

// The title of the run start's messages.
inline constexpr const char* kMessageHintTitle = "提示";
// The message of that refusal.
inline constexpr const char* kMessageNotSameKindPackage =
    "这个文件不是同一种数据包，不能追加，请另选数据包文件：\r\n";

}  // namespace quobix
