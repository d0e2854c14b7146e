#pragma once
// The two texts that every picture path of a package is built from.

#include <string>
#include <string_view>

namespace quobix {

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
