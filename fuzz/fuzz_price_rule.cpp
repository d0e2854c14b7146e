// A price rule as a seller (or a script) types it: whatever the text, a rule it reads is
// one that no price check refuses, and the number the wizard shows for it reads back as
// the same rule.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "shell/price_rule.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const quobix::PriceOperation operation : quobix::kPriceOperations) {
        const quobix::Result<quobix::PriceRule> rule =
            quobix::priceRuleOf(operation, text, quobix::PriceRounding::Cents);
        if (!rule) {
            QUOBIX_FUZZ_CHECK(!rule.failure().message.empty());
            continue;
        }
        QUOBIX_FUZZ_CHECK(std::isfinite(rule->operand) && rule->operand >= 0);
        QUOBIX_FUZZ_CHECK(!quobix::priceRuleRefusal(*rule));
        const quobix::Result<quobix::PriceRule> shown = quobix::priceRuleOf(
            operation, quobix::plainOperandText(rule->operand), quobix::PriceRounding::Cents);
        QUOBIX_FUZZ_CHECK(shown && *shown == *rule);
    }
    const quobix::Result<quobix::PriceRule> line =
        quobix::priceRuleOfLine(text, quobix::PriceRounding::Yuan);
    QUOBIX_FUZZ_CHECK(!line || !quobix::priceRuleRefusal(*line));
    return 0;
}
