#pragma once
// What the desktop program keeps of the seller's view across restarts, in the settings file
// beside the options: the Collection mode last chosen and the package path last chosen with
// "更改". Section [VIEW], keys "mode" (the mode's stored text) and "savepath".

#include <optional>
#include <string>

#include "base/result.h"
#include "collect/collection_mode.h"
#include "shell/settings_file.h"

namespace quobix {

inline constexpr const char* kViewSection = "VIEW";
inline constexpr const char* kViewModeKey = "mode";
inline constexpr const char* kViewSavePathKey = "savepath";

struct RememberedView {
    std::optional<CollectionMode> mode;  // none when never chosen or not readable
    std::string savePath;                // "" when never chosen
};

RememberedView readRememberedView(const SettingsValues& values);

Status rememberCollectionMode(SettingsFile& file, CollectionMode mode);
Status rememberSavePath(SettingsFile& file, const std::string& path);

}  // namespace quobix
