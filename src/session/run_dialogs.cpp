/*
 * Gives the append refusal a default: a plain message ending with the file.
 */
#include "session/run_dialogs.h"

namespace quobix {

void RunDialogs::refuseAppend(const std::string& file, PackageKind kind) {
    static_cast<void>(kind);
    showMessage({std::string(kMessageNotSameKindPackage) + file, kMessageHintTitle});
}

}  // namespace quobix
