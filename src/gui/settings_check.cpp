/*
 * Reads the settings once, then either moves the values out to the caller or puts the path and the
 * failure's message into one dialog and returns nothing.
 */
#include "gui/settings_check.h"

#include <QString>

#include "gui/dialog_provider.h"

namespace quobix {

std::optional<SettingsValues> settingsForStart(const SettingsFile& settings,
                                               DialogProvider& dialogs) {
    Result<SettingsValues> values = settings.values();
    if (values) {
        return std::move(values).value();
    }
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for the second
    // place marker.
    const QString text =
        QStringLiteral("无法读取设置文件：\n%1\n（%2）\n\n请修复或删除这个文件后再启动程序。")
            .arg(QString::fromStdU32String(settings.path().u32string()),
                 QString::fromStdString(values.failure().message));
    dialogs.information(nullptr, QString::fromUtf8(kSettingsUnreadableTitle), text);
    return std::nullopt;
}

}  // namespace quobix
