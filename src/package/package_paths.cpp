#include "package/package_paths.h"

#include "base/path_text.h"
#include "base/system_paths.h"
#include "text/time_stamps.h"

namespace quobix {

std::string defaultPackageFileName(PackageKind kind, std::chrono::system_clock::time_point now) {
    return std::string(kind == PackageKind::Alibaba ? "aliS" : "aliT") + secondTimeStamp(now) +
           kPackageFileExtension;
}

std::filesystem::path defaultPackageFolder(const std::filesystem::path& desktop) {
    return desktop / pathOfUtf8(kPackageFolderName);
}

std::string defaultPackagePath(const std::filesystem::path& desktop, PackageKind kind,
                               std::chrono::system_clock::time_point now) {
    return utf8Of(defaultPackageFolder(desktop) / pathOfUtf8(defaultPackageFileName(kind, now)));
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
