// An item list file: every row read from it is written again and reads back as the same
// row, the rows left write back the very bytes read, and the writer's line for any row is a
// row again.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "collect/item_list_file.h"
#include "fuzz_check.h"

namespace {

std::filesystem::path scratchFile() {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quobix-fuzz-list-" + std::to_string(::getpid()));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quobix::ParsedItemList parsed = quobix::parseItemListFile(bytes);
    const quobix::ParsedItemList again =
        quobix::parseItemListFile(quobix::itemListFileBytes(parsed.rows));
    QUOBIX_FUZZ_CHECK(again.rows == parsed.rows);
    QUOBIX_FUZZ_CHECK(again.skippedLines == 0);

    {
        std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const quobix::Result<quobix::ItemListFileRead> read = quobix::readItemListFile(scratchFile());
    QUOBIX_FUZZ_CHECK(read.ok());
    QUOBIX_FUZZ_CHECK(read->itemRows() == parsed.rows);
    QUOBIX_FUZZ_CHECK(quobix::itemListFileWithout(
                          *read, quobix::takenItemRows(read->itemRows(), parsed.rows)) == bytes);

    // Any row made of the input's text: its line reads back as a row.
    const quobix::ItemRow odd{std::string(bytes), std::string(bytes.substr(0, size / 2)), "",
                              std::string(bytes.substr(size / 2))};
    const quobix::ParsedItemList oddRead =
        quobix::parseItemListFile(quobix::itemListFileBytes({odd}));
    QUOBIX_FUZZ_CHECK(oddRead.rows.size() == 1 && oddRead.skippedLines == 0);
    return 0;
}
