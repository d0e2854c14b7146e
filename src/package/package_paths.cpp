#include "package/package_paths.h"

#include "base/system_paths.h"
#include "text/time_stamps.h"

namespace quobix {

std::string defaultPackageFileName(PackageKind kind, std::chrono::system_clock::time_point now) {
    return std::string(kind == PackageKind::Alibaba ? "aliS" : "aliT") + secondTimeStamp(now) +
           kPackageFileExtension;
}

std::string defaultPackagePath(const std::filesystem::path& desktop, PackageKind kind,
                               std::chrono::system_clock::time_point now) {
    return (desktop / std::string(kPackageFolderName) / defaultPackageFileName(kind, now)).string();
}

std::filesystem::path packageFile(std::string_view packagePath) {
    return std::u8string(packagePath.begin(), packagePath.end());
}

std::string packagePathText(const std::filesystem::path& file) {
    const std::u8string text = file.u8string();
    return {text.begin(), text.end()};
}

PackageTexts derivePackageTexts(std::string_view packagePath) {
    PackageTexts texts;
    const std::size_t lastSeparator = packagePath.find_last_of(kPathSeparators);
    std::string_view fileName = packagePath;
    if (lastSeparator != std::string_view::npos) {
        texts.outputDirectory = std::string(packagePath.substr(0, lastSeparator + 1));
        fileName = packagePath.substr(lastSeparator + 1);
    }
    texts.pictureFolderName = std::string(fileName.substr(0, fileName.find('.')));
    return texts;
}

}  // namespace quobix
