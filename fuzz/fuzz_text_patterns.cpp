// Text between and both pattern flavours over page text and over patterns built from it
// (values from a page are spliced into some patterns): no crash, no hang past the match
// limit, and every match lies inside the text it was found in.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "text/pattern.h"
#include "text/text_between.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string pattern = input.ConsumeRandomLengthString(64);
    const std::string left = input.ConsumeRandomLengthString(16);
    const std::string right = input.ConsumeRandomLengthString(16);
    const std::size_t start = input.ConsumeIntegralInRange<std::size_t>(0, 4096);
    const bool ignoreCase = input.ConsumeBool();
    const std::string replacement = input.ConsumeRandomLengthString(16);
    const std::string text = input.ConsumeRemainingBytesAsString();

    const std::string between = quobix::textBetween(text, left, right, start, ignoreCase);
    QUOBIX_FUZZ_CHECK(between.size() <= text.size());

    for (const quobix::Match& match : quobix::patternSearch(text, pattern)) {
        QUOBIX_FUZZ_CHECK(match.offset + match.value.size() <= text.size());
        QUOBIX_FUZZ_CHECK(text.compare(match.offset, match.value.size(), match.value) == 0);
    }
    quobix::patternReplace(text, pattern, replacement);
    for (const bool caseSensitive : {false, true}) {
        quobix::PerlOptions options;
        options.caseSensitive = caseSensitive;
        for (const quobix::Match& match : quobix::perlSearch(text, pattern, options)) {
            QUOBIX_FUZZ_CHECK(match.offset + match.value.size() <= text.size());
        }
        quobix::perlReplace(text, pattern, replacement, options);
        options.literalReplacement = true;
        quobix::perlReplace(text, pattern, replacement, options);
    }
    return 0;
}
