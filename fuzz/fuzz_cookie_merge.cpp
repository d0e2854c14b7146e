// Cookie texts and Set-Cookie header blocks from answers: merged, normalised and taken apart
// without a crash; a merged text has no space but its separators and no deleted cookie.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "text/strings.h"
#include "web/cookie_merge.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t half = size == 0 ? 0 : data[0] % (size + 1);
    std::string cookieText(bytes.substr(0, half));
    std::string newCookies(bytes.substr(half));
    const std::string merged = quobix::web::cookieMerge(cookieText, newCookies);
    QUOBIX_FUZZ_CHECK(merged == cookieText);

    for (const std::string& item : quobix::split(merged, "; ")) {
        QUOBIX_FUZZ_CHECK(item.find(' ') == std::string::npos);
        QUOBIX_FUZZ_CHECK(!item.ends_with("=deleted"));
    }

    const std::string headers = quobix::web::normalizeSetCookie(bytes);
    quobix::web::newCookiesFrom(headers);
    std::string appended = "a=1";
    quobix::web::appendSetCookies(appended, bytes);
    return 0;
}
