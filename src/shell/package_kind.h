#pragma once
// The two kinds of package the program writes. The numbers are the ones the settings file
// stores ("type") and the command line takes (--kind).

#include <optional>
#include <string_view>

namespace quobix {

enum class PackageKind {
    Taobao = 5,   // the Taobao Assistant 5.x package (GBK CSV)
    Alibaba = 4,  // the 商机助理 package (UTF-16LE)
};

// 4 is the 商机助理 kind; every other number the Taobao Assistant kind.
constexpr PackageKind packageKindOfNumber(long number) {
    return number == static_cast<long>(PackageKind::Alibaba) ? PackageKind::Alibaba
                                                             : PackageKind::Taobao;
}

constexpr int packageKindNumber(PackageKind kind) {
    return static_cast<int>(kind);
}

// "4" or "5" exactly; std::nullopt for any other text.
constexpr std::optional<PackageKind> parsePackageKind(std::string_view text) {
    if (text == "4") {
        return PackageKind::Alibaba;
    }
    if (text == "5") {
        return PackageKind::Taobao;
    }
    return std::nullopt;
}

// The listing tool that imports the kind's package.
constexpr std::string_view packageKindName(PackageKind kind) {
    return kind == PackageKind::Alibaba ? "商机助理" : "淘宝助理";
}

}  // namespace quobix
