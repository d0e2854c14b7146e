// A cookie file, hand-edited or broken: loading, saving and loading again keeps the jar, and
// a second save writes the very same file.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_check.h"
#include "web/cookie_merge.h"
#include "web/cookie_persistence.h"
#include "web/cookie_store.h"

namespace {

// The process id in the name keeps fuzzers running side by side off each other's files; within one
// process every input reuses the same names.
std::filesystem::path scratch(const char* name) {
    return std::filesystem::temp_directory_path() /
           ("quobix-fuzz-" + std::to_string(::getpid()) + "-" + name);
}

// A file that cannot be opened reads as an empty string, not an error, so callers check the save
// first.
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path first = scratch("cookies-1.txt");
    const std::filesystem::path second = scratch("cookies-2.txt");
    {
        // The inner block closes the stream, so all bytes are written out before the load opens
        // the file.
        std::ofstream out(first, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    quobix::web::CookieStore loaded;
    quobix::web::loadCookieFile(loaded, first);
    // Overwrites the raw input: from here on the comparisons are between two saves, and the
    // input's own layout need not survive.
    QUOBIX_FUZZ_CHECK(quobix::web::saveCookieFile(loaded, first));
    const std::string saved = bytesOf(first);

    quobix::web::CookieStore reloaded;
    quobix::web::loadCookieFile(reloaded, first);
    QUOBIX_FUZZ_CHECK(reloaded.cookies() == loaded.cookies());
    QUOBIX_FUZZ_CHECK(quobix::web::saveCookieFile(reloaded, second));
    QUOBIX_FUZZ_CHECK(bytesOf(second) == saved);

    // Converts each cookie alone, without the file around it; an empty jar skips this.
    for (const quobix::web::Cookie& cookie : loaded.cookies()) {
        QUOBIX_FUZZ_CHECK(quobix::web::fromNetscapeLine(quobix::web::toNetscapeLine(cookie)) ==
                          cookie);
    }
    return 0;
}
