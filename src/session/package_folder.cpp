#include "session/package_folder.h"

#include <system_error>

#include "base/folder_state.h"

namespace quobix {

std::string packageFolderProblem(const std::filesystem::path& folder, const Failure& failure) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(folder, ec);
    if (!std::filesystem::exists(status)) {
        return "不存在，也无法新建";
    }
    if (!std::filesystem::is_directory(status)) {
        return "不是文件夹";
    }
    if (const FolderDisk disk = folderDisk(folder); disk.known) {
        if (disk.readOnly) {
            return "在只读的磁盘上";
        }
        if (disk.full || failure.kind == FailureKind::NoSpace) {
            return "所在的磁盘已满";
        }
    }
    if (!folderWritable(folder)) {
        return "不允许写入";
    }
    constexpr std::string_view kColon = "：";
    const std::size_t colon = failure.message.rfind(kColon);
    return "无法写入（" +
           (colon == std::string::npos ? failure.message
                                       : failure.message.substr(colon + kColon.size())) +
           "）";
}

}  // namespace quobix
