#include "cli/cli_context.h"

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

CliContext::CliContext(const Arguments& arguments, std::ostream& output, std::ostream& errors)
    : optionsDir(optionsFolder(executableDirectory(), arguments.value("options").value_or(""))),
      settings(settingsFilePath(optionsDir)),
      hosts(loadHosts(settings.readableValues())),  // an unreadable file stops the command
      out(output),
      err(errors),
      cookies(storeWithCookieFile(web::cookieFilePath(optionsDir)),
              web::cookieFilePath(optionsDir)) {}

std::optional<PackageKind> packageKindOf(const Arguments& arguments, const CliContext& context) {
    if (const auto text = arguments.value("kind")) {
        const std::optional<PackageKind> kind = parsePackageKind(*text);
        if (!kind) {
            context.err << "--kind takes 4 (商机助理) or 5 (Taobao Assistant), not \"" << *text
                        << "\"\n";
        }
        return kind;
    }
    Options options;
    options.load(context.settings);
    return options.packageKind();
}

}  // namespace quobix::cli
