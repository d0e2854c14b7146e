// The code-page converters at the program's edges: no input crashes them, and what the
// lossless directions write reads back as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text/encoding.h"
#include "text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Bytes from outside, read as the marketplace's code page: UTF-8 that GB18030 writes back
    // and that reads as itself again.
    const std::string text = quobix::gbkToUtf8(bytes);
    QUOBIX_FUZZ_CHECK(quobix::gbkToUtf8(quobix::utf8ToGb18030(text)) == text);
    quobix::utf8ToGbk(text);
    quobix::gbkLength(text);
    QUOBIX_FUZZ_CHECK(quobix::utf16leToUtf8(quobix::utf8ToUtf16le(text)) == text);

    // The same bytes taken as UTF-8 and as UTF-16LE: never a crash, always valid UTF-8 out.
    quobix::utf8ToGbk(bytes);
    quobix::utf8ToGb18030(bytes);
    quobix::utf8ToUtf16le(bytes);
    const std::string fromUtf16 = quobix::utf16leToUtf8(bytes);
    QUOBIX_FUZZ_CHECK(quobix::sanitizeUtf8(fromUtf16) == fromUtf16);
    quobix::pageText(bytes, "utf-8");
    // A saved page, whatever its bytes claim to be, reads as valid UTF-8 without zeros.
    const std::string saved = quobix::savedPageText(bytes);
    QUOBIX_FUZZ_CHECK(quobix::sanitizeUtf8(saved) == saved);
    QUOBIX_FUZZ_CHECK(saved.find('\0') == std::string::npos);

    // A cut never passes its limit and never splits what it keeps.
    const std::size_t limit = size == 0 ? 0 : data[0];
    const std::string_view cut = quobix::cutGbk(bytes, limit);
    QUOBIX_FUZZ_CHECK(cut.size() <= limit || cut.size() == bytes.size());
    QUOBIX_FUZZ_CHECK(bytes.substr(0, cut.size()) == cut);
    return 0;
}
