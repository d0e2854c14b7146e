/*
 * Prepares what a command runs with and turns failures into messages and exit codes.
 * CliContext::open settles the options folder, reads the settings file, and builds the context
 * from the values it got; the constructor then loads the hosts and the cookies. A failure of open
 * belongs to stopOnSettingsFile, which tells a bad folder argument from a bad settings file by the
 * failure's kind, while stopOn maps other failures through exitCodeOf.
 */
#include "cli/cli_context.h"

#include <CLI/CLI.hpp>
#include <ostream>
#include <system_error>

#include "base/path_text.h"
#include "base/system_paths.h"
#include "shell/options.h"

namespace quobix::cli {

int exitCodeOf(FailureKind kind) {
    switch (kind) {
        case FailureKind::Missing:
        case FailureKind::Unreadable:
        case FailureKind::Invalid:
        case FailureKind::TooLarge:
        case FailureKind::Network:
            return kExitNoInput;
        case FailureKind::Unwritable:
        case FailureKind::NoSpace:
            return kExitWriteFailed;
        case FailureKind::OverLimit:
            return kExitNotStarted;
        case FailureKind::Stopped:
            return kExitNothingHarvested;
    }
    return kExitNoInput;
}

int stopOn(std::ostream& err, const Failure& failure) {
    err << failure.message << "\n";
    return exitCodeOf(failure.kind);
}

int stopOnSettingsFile(std::ostream& err, const Failure& failure) {
    // Missing stands for an options argument that names no folder, so this message leaves out the
    // advice to repair the settings file.
    if (failure.kind == FailureKind::Missing) {
        err << "quobix-cli：" << failure.message << "。\n";
        return kExitUsage;
    }
    err << "quobix-cli：" << failure.message << "。请修复或删除它；程序不会改用内置的主机。\n";
    return kExitSettingsUnreadable;
}

Result<std::unique_ptr<CliContext>> CliContext::open(const std::string& optionsArgument,
                                                     std::ostream& output, std::ostream& errors) {
    const std::filesystem::path optionsOverride = pathOfUtf8(optionsArgument);
    if (std::optional<Failure> refusal = optionsFolderRefusal(optionsOverride)) {
        // The kind is set to Missing whatever the refusal carried, because stopOnSettingsFile
        // recognises a usage error by it.
        return Failure{FailureKind::Missing, std::move(refusal->message)};
    }
    const std::filesystem::path options = optionsFolder(executableFolder(), optionsOverride);
    // An unreadable file stops the command: its hosts are not to be replaced by the built-in
    // ones.
    const SettingsFile settings(settingsFilePath(options));
    const Result<SettingsValues> values = settings.values();
    if (!values) {
        return Failure{values.failure().kind, "无法读取设置文件 " + utf8Of(settings.path()) + "：" +
                                                  values.failure().message};
    }
    return std::make_unique<CliContext>(options, *values, output, errors);
}

// Members are initialized in the order the struct declares them, not the order listed here.
// optionsDir must stay declared ahead of settings and cookies, which are built from it.
CliContext::CliContext(const std::filesystem::path& options, const SettingsValues& values,
                       std::ostream& output, std::ostream& errors)
    : optionsDir(options),
      settings(settingsFilePath(optionsDir)),
      hosts(loadHosts(values)),
      out(output),
      err(errors),
      cookies(optionsDir) {
    // The cookie file held more than the jar keeps.
    if (!cookies.trimmed().empty()) {
        err << "quobix-cli：" << cookies.trimmed() << "\n";
    }
}

// CLI11 keeps a reference to target and writes it while parsing, so target must live at least that
// long.
void addOptionsFolderOption(CLI::App& command, std::string& target) {
    command.add_option("--options", target, "配置文件夹（设置文件、cookies.txt）")
        ->option_text("DIR");
}

void addPackageKindOption(CLI::App& command, std::string& target) {
    command
        .add_option("--kind", target,
                    "5：淘宝助理 5.x 数据包（GBK CSV），4：商机助理数据包（UTF-16LE）；"
                    "默认：设置文件中的类型")
        ->check(CLI::IsMember({"4", "5"}))
        ->option_text("4|5");
}

PackageKind packageKindOf(const std::string& kindArgument, const CliContext& context) {
    if (const std::optional<PackageKind> kind = parsePackageKind(kindArgument)) {
        return *kind;
    }
    // With no kind from the argument, the settings file already held by the context decides.
    Options options;
    options.load(context.settings);
    return options.packageKind();
}

}  // namespace quobix::cli
