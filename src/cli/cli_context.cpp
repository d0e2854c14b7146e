#include "cli/cli_context.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <system_error>

#include "shell/options.h"

namespace quobix::cli {
namespace {

std::filesystem::path executableDirectory() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::current_path() : self.parent_path();
}

// The system cookie store with the cookie file's cookies added.
web::CookieStore& storeWithCookieFile(const std::filesystem::path& file) {
    web::loadCookieFile(web::CookieStore::system(), file);
    return web::CookieStore::system();
}

}  // namespace

CliContext::CliContext(const std::string& optionsArgument, std::ostream& output,
                       std::ostream& errors)
    : optionsDir(optionsFolder(executableDirectory(), optionsArgument)),
      settings(settingsFilePath(optionsDir)),
      hosts(loadHosts(settings.readableValues())),  // an unreadable file stops the command
      out(output),
      err(errors),
      cookies(storeWithCookieFile(web::cookieFilePath(optionsDir)),
              web::cookieFilePath(optionsDir)) {}

void addOptionsFolderOption(CLI::App& command, std::string& target) {
    command.add_option("--options", target, "the options folder (settings file, cookies.txt)")
        ->option_text("DIR");
}

void addPackageKindOption(CLI::App& command, std::string& target) {
    command
        .add_option("--kind", target,
                    "5: Taobao Assistant 5.x package (GBK CSV), 4: 商机助理 package (UTF-16LE); "
                    "default: the settings file's kind")
        ->check(CLI::IsMember({"4", "5"}))
        ->option_text("4|5");
}

PackageKind packageKindOf(const std::string& kindArgument, const CliContext& context) {
    if (const std::optional<PackageKind> kind = parsePackageKind(kindArgument)) {
        return *kind;
    }
    Options options;
    options.load(context.settings);
    return options.packageKind();
}

}  // namespace quobix::cli
