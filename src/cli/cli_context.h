#pragma once
// What every command of the command line shares: the options folder, the settings file and
// the hosts it names, the output streams, the exit codes, and the options every command
// takes.

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "session/login_cookies.h"
#include "shell/hosts.h"
#include "shell/package_kind.h"
#include "shell/settings_file.h"

namespace CLI {
class App;
}

namespace quobix::cli {

// The exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
// no item on the offer's page or at the collected addresses; a missing or bad list file
inline constexpr int kExitNoInput = 3;
inline constexpr int kExitWriteFailed = 4;
inline constexpr int kExitNotStarted = 5;  // the run start refused the list
// harvest: no item succeeded, so no package was written (an existing file stays as it was)
inline constexpr int kExitNothingHarvested = 6;
// the settings file is there but cannot be read (a folder, a device, no permission, too large)
inline constexpr int kExitSettingsUnreadable = quobix::kExitSettingsUnreadable;

// The exit code the README gives a command that stops on a failure of `kind`: input that is
// missing or cannot be used (a list or addresses file, an offer that gave no item) 3, a file
// that could not be written 4, more than one run takes 5, a run stopped before any item
// succeeded 6. The settings file has a code of its own: see stopOnSettingsFile.
int exitCodeOf(FailureKind kind);

// Writes the failure's message as a line on `err` and returns the exit code of its kind.
int stopOn(std::ostream& err, const Failure& failure);

struct CliContext {
    // The options folder (`optionsArgument` when not empty, else beside the executable, else
    // the user's config folder) with its settings file and hosts. Fails as Missing when
    // `optionsArgument` names no folder (optionsFolderRefusal); with the kind
    // SettingsFile::values gives, the message naming the file, when the settings file is
    // there but cannot be read.
    static Result<std::unique_ptr<CliContext>> open(const std::string& optionsArgument,
                                                    std::ostream& output, std::ostream& errors);
    CliContext(const std::filesystem::path& options, const SettingsValues& values,
               std::ostream& output, std::ostream& errors);

    std::filesystem::path optionsDir;
    SettingsFile settings;
    Hosts hosts;
    std::ostream& out;
    std::ostream& err;
    // The seller's login in the options folder's cookies.txt, loaded at the start and kept
    // up to date as the desktop program keeps it: a cookie the marketplace sets during the
    // command is written shortly after, and whatever is unwritten when the command ends.
    LoginCookies cookies;
};

// A settings file that cannot be read (CliContext::open) stops every command, whatever went
// wrong with it: writes why on `err` and returns kExitSettingsUnreadable; an --options DIR
// that names no folder returns kExitUsage.
int stopOnSettingsFile(std::ostream& err, const Failure& failure);

// --options DIR on `command`, into `target`.
void addOptionsFolderOption(CLI::App& command, std::string& target);
// --kind 4|5 on `command`, into `target` (left empty when not given).
void addPackageKindOption(CLI::App& command, std::string& target);

// The --kind value when given; else the settings file's package kind.
PackageKind packageKindOf(const std::string& kindArgument, const CliContext& context);

}  // namespace quobix::cli
