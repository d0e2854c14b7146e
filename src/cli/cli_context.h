#pragma once
// What every command of the command line shares: the options folder, the settings file and
// the hosts it names, and the output streams.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "cli/arguments.h"
#include "package/item_record.h"
#include "shell/hosts.h"
#include "shell/settings_file.h"
#include "web/cookie_persistence.h"

namespace quobix::cli {

// The exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoInput = 3;  // no item on the offer's page; a missing or bad list file
inline constexpr int kExitWriteFailed = 4;
inline constexpr int kExitNotStarted = 5;  // the run start refused the list
// harvest: no item succeeded, so no package was written (an existing file stays as it was)
inline constexpr int kExitNothingHarvested = 6;
// the settings file is there but cannot be read (a folder, a device, no permission, too large)
inline constexpr int kExitSettingsUnreadable = quobix::kExitSettingsUnreadable;

struct CliContext {
    // The options folder (--options DIR, else beside the executable, else the user's config
    // folder) with its settings file and hosts. Throws SettingsFileUnreadable when the
    // settings file is there but cannot be read.
    CliContext(const Arguments& arguments, std::ostream& output, std::ostream& errors);

    std::filesystem::path optionsDir;
    SettingsFile settings;
    Hosts hosts;
    std::ostream& out;
    std::ostream& err;
    // The seller's login in the options folder's cookies.txt, loaded at the start and kept
    // up to date as the desktop program keeps it: a cookie the marketplace sets during the
    // command is written shortly after, and whatever is unwritten when the command ends.
    web::CookiePersistence cookies;
};

// --kind 4|5 when given; else the settings file's package kind. std::nullopt (with a message
// on `err`) when --kind has another value.
std::optional<PackageKind> packageKindOf(const Arguments& arguments, const CliContext& context);

}  // namespace quobix::cli
