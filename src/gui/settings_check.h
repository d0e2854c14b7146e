#pragma once
// The settings file at start-up: a file that is there but cannot be read stops the program
// before any window opens, rather than letting it run on the built-in hosts.

#include <optional>

#include "shell/settings_file.h"

namespace quobix {

class DialogProvider;

inline constexpr const char* kSettingsUnreadableTitle = "设置文件无法读取";

// The file's values; std::nullopt, after a message box naming the file and the reason, when
// it is there but cannot be read.
std::optional<SettingsValues> settingsForStart(const SettingsFile& settings,
                                               DialogProvider& dialogs);

}  // namespace quobix
