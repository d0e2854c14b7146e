#pragma once
// The program-wide values that live between runs: the Save-path box, the texts derived from
// it, the Address buffer and the login window's address.

#include <mutex>
#include <string>
#include <string_view>

#include "package/package_paths.h"
#include "session/login_address.h"

namespace quobix {

// The Save-path box's text while no package file has been chosen; any other text is the
// package file path.
inline constexpr std::string_view kSavePathDefaultText =
    "点‘更改’可设置数据包保存位置，如不设置，默认保存在桌面！";

// Values that outlive a run. Safe from any thread.
class SessionState {
public:
    std::string savePath() const;
    void setSavePath(std::string text);
    // The box shows no package file: its default text, or nothing at all.
    bool savePathIsDefault() const;

    PackageTexts packageTexts() const;
    void setPackageTexts(PackageTexts texts);

    // Addresses separated by CR LF, kept for single-item address entry.
    std::string addressBuffer() const;
    void setAddressBuffer(std::string text);

    LoginAddress& loginAddress() { return m_loginAddress; }

private:
    mutable std::mutex m_mutex;
    std::string m_savePath{kSavePathDefaultText};
    PackageTexts m_packageTexts;
    std::string m_addressBuffer;
    LoginAddress m_loginAddress;
};

}  // namespace quobix
