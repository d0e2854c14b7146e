#pragma once
// Where a package goes: its default folder and file name, and the two texts that every
// picture path of a package is built from.

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/package_kind.h"

namespace quobix {

// The folder on the desktop that default packages go to.
inline constexpr std::string_view kPackageFolderName = "Tavrel生成数据包";

// The package file's type, as file dialogs filter and complete it.
inline constexpr const char* kPackageFileFilter = "逗号分隔符文件(*.csv)|*.csv";
inline constexpr const char* kPackageFileExtension = ".csv";

// "aliT" (Taobao Assistant) or "aliS" (商机助理), the Second time stamp of `now`, ".csv".
std::string defaultPackageFileName(PackageKind kind, std::chrono::system_clock::time_point now);

// desktop / "Tavrel生成数据包".
std::filesystem::path defaultPackageFolder(const std::filesystem::path& desktop);

// defaultPackageFolder(desktop) / defaultPackageFileName(kind, now), as UTF-8 text.
std::string defaultPackagePath(const std::filesystem::path& desktop, PackageKind kind,
                               std::chrono::system_clock::time_point now);

struct PackageTexts {
    // The package file's folder, its trailing separator included ("" for a bare name).
    std::string outputDirectory;
    // The file name cut before its first "." ("aliT1501234567.csv" gives "aliT1501234567").
    std::string pictureFolderName;

    // The folder beside the package that holds its pictures: directory + name, nothing
    // in between since the directory ends in its separator.
    std::string pictureFolderPath() const { return outputDirectory + pictureFolderName; }
};

// Separators are '/' and, on Windows, '\\' too.
PackageTexts derivePackageTexts(std::string_view packagePath);

}  // namespace quobix
