/*
 * Maps the view's two values to keys of one settings section, read together and written one at a
 * time.
 */
#include "session/remembered_view.h"

namespace quobix {

RememberedView readRememberedView(const SettingsValues& values) {
    RememberedView view;
    const std::optional<CollectionMode> mode =
        parseCollectionMode(values.read(kViewSection, kViewModeKey));
    // A stored None counts as no choice, so callers see it just like an unreadable text.
    if (mode && *mode != CollectionMode::None) {
        view.mode = mode;
    }
    view.savePath = values.read(kViewSection, kViewSavePathKey);
    return view;
}

Status rememberCollectionMode(SettingsFile& file, CollectionMode mode) {
    return file.write(kViewSection, kViewModeKey, collectionModeText(mode));
}

Status rememberSavePath(SettingsFile& file, const std::string& path) {
    return file.write(kViewSection, kViewSavePathKey, path);
}

}  // namespace quobix
