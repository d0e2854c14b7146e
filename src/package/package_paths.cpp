#include "package/package_paths.h"

namespace quobix {
namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

}  // namespace

PackageTexts derivePackageTexts(std::string_view packagePath) {
    PackageTexts texts;
    const std::size_t lastSeparator = packagePath.find_last_of(kSeparators);
    std::string_view fileName = packagePath;
    if (lastSeparator != std::string_view::npos) {
        texts.outputDirectory = std::string(packagePath.substr(0, lastSeparator + 1));
        fileName = packagePath.substr(lastSeparator + 1);
    }
    texts.pictureFolderName = std::string(fileName.substr(0, fileName.find('.')));
    return texts;
}

}  // namespace quobix
