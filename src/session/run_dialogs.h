#pragma once
// The windows that a run start and the stop button open, asked for through this seam so that
// the desktop program shows them while the command line and the tests answer them.

#include <string>

#include "shell/user_message.h"

namespace quobix {

class WizardState;

enum class StopAnswer { Yes, No, Cancel };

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
    // The Generation wizard; its "确认" or "取消" ends up in `wizard`.
    virtual void openWizard(WizardState& wizard) = 0;
    virtual StopAnswer askStop(const UserMessage& question) = 0;
    // Asked when the package file chosen for a run is there already. Front ends that cannot
    // ask (test scripts) replace it.
    virtual ExistingPackageAnswer askExistingPackage(const UserMessage& question) {
        static_cast<void>(question);
        return ExistingPackageAnswer::Overwrite;
    }
};

}  // namespace quobix
