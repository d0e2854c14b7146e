// A stored row, as a run journal on disk holds it (perhaps damaged): whatever reads as a
// record of a package kind is written again as the very bytes read, and renders as a row of
// that kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "package/package_row.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const quobix::PackageKind kind :
         {quobix::PackageKind::Taobao, quobix::PackageKind::Alibaba}) {
        const std::optional<quobix::ItemRecord> record = quobix::recordOfStoredRow(bytes, kind);
        if (!record) {
            continue;
        }
        QUOBIX_FUZZ_CHECK(quobix::storedRow(*record, kind) == bytes);
        QUOBIX_FUZZ_CHECK(quobix::packageRow(*record, kind).ends_with("\r\n"));
    }
    return 0;
}
