// A settings file as a seller (or anything else) left it: the options and the hosts load,
// the wizard's stored choices never bring a price rule that is refused now, and a key
// written into it keeps every other key's value.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "shell/hosts.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "shell/wizard_options.h"

namespace {

std::filesystem::path scratchFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quobix-fuzz-settings-" + std::to_string(::getpid()) + ".ini");
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    quobix::SettingsFile file(scratchFile());
    quobix::Options options;
    options.load(file);
    const quobix::Hosts hosts = quobix::loadHosts(file);
    const std::string before = file.read("DL_PIC", "pp");
    if (const auto wizard = quobix::loadWizardOptions(file.values().valueOr({}))) {
        QUOBIX_FUZZ_CHECK(!wizard->priceRule || !quobix::priceRuleRefusal(*wizard->priceRule));
    }

    if (!file.write("SAVE", "type", "5")) {
        return 0;
    }
    QUOBIX_FUZZ_CHECK(file.read("SAVE", "type") == "5");
    QUOBIX_FUZZ_CHECK(file.read("DL_PIC", "pp") == before);
    const quobix::Hosts after = quobix::loadHosts(file);
    for (std::size_t i = 0; i < quobix::kHostKeyCount; ++i) {
        const auto key = static_cast<quobix::HostKey>(i);
        QUOBIX_FUZZ_CHECK(after.value(key) == hosts.value(key));
    }
    return 0;
}
