/*
 * Picks ids and names out of a form page and an SPU answer by searching their raw text, without
 * parsing it. The form page is searched with its quotes written as &quot;, the SPU answer with
 * plain quotes, so the patterns for one do not fit the other. A finder that matches nothing
 * returns empty fields, which is how a caller notices a miss.
 */
#include "harvest/features/feature_definition_reader.h"

#include <array>
#include <optional>
#include <utility>

#include "text/pattern.h"
#include "text/strings.h"
#include "text/text_between.h"

namespace quobix {
namespace {

// Applied in this order. The backslash itself is not in the table, so an escape added here is
// never doubled by a later step.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kEscapes{{
    {"(", "\\("},
    {")", "\\)"},
    {"/", "\\/"},
    {"+", "\\+"},
    {"*", "\\*"},
    {".", "\\."},
    {"[", "\\["},
    {"]", "\\]"},
    {"|", "\\|"},
}};

// The form's definitions: the children list, then the definition's own fid, then its name.
constexpr std::string_view kDefinitionPattern =
    R"re(childrenFids&quot;:\[(|.[^\]]*?)\].[^h]*?fid&quot;:(\d*?),.[^\]]*?)re";
// Follows the escaped value text: after a value, &quot;,&quot;vid&quot;:123} gives 123 as group 1.
constexpr std::string_view kValueIdPattern = R"re(&quot;,&quot;vid&quot;:(\d*?)})re";
constexpr std::string_view kSpuChildPattern =
    R"re(:(\d*?),.*?name":"(.*?)",.*?childrenFids":\[(|.[^\]]*?)\])re";
constexpr std::string_view kChildValueIdLeft = "\",\"vid\":";
constexpr std::string_view kChildValueIdRight = "},";
constexpr std::string_view kNamedFeaturePattern = R"re(:(\d*?),.*?)re";

// The suffix becomes part of the pattern, so text to be matched literally has to go through
// escapeFeatureText() first.
std::optional<Match> firstMatch(std::string_view text, std::string_view pattern,
                                std::string_view escapedSuffix = {}) {
    std::string full(pattern);
    full += escapedSuffix;
    return patternFirstMatch(text, full);
}

}  // namespace

std::string escapeFeatureText(std::string_view text) {
    std::string escaped(text);
    // Each step works on the result of the one before: "A/B (1.5)" ends as "A\/B \(1\.5\)".
    for (const auto& [from, to] : kEscapes) {
        escaped = replaceAll(escaped, from, to);
    }
    return escaped;
}

FeatureDefinition findFeatureDefinition(std::string_view formPage, std::string_view name) {
    const std::optional<Match> match =
        firstMatch(formPage, kDefinitionPattern, escapeFeatureText(name));
    if (!match) {
        return {};
    }
    // The pattern meets the children list before the fid, so the groups are handed over in
    // reverse: the fid first, then the list.
    return {match->group(2), match->group(1)};
}

std::string findValueId(std::string_view formPage, std::string_view value) {
    // Here the value stands before the fixed part, so the pattern is joined by hand; firstMatch()
    // can only add text at the end.
    const std::optional<Match> match =
        patternFirstMatch(formPage, escapeFeatureText(value) + std::string(kValueIdPattern));
    return match ? match->group(1) : std::string();
}

SpuChild findSpuChild(std::string_view spuAnswer) {
    const std::optional<Match> match = firstMatch(spuAnswer, kSpuChildPattern);
    if (!match) {
        return {};
    }
    return {match->group(1), match->group(2), match->group(3)};
}

std::string findChildValueId(std::string_view spuAnswer, std::string_view value) {
    // This is a plain text search, so the value goes in without escaping; added backslashes would
    // keep it from being found. For the value "M", the text M","vid":123}, gives 123.
    return textBetween(spuAnswer, std::string(value) + std::string(kChildValueIdLeft),
                       kChildValueIdRight);
}

std::string findNamedFeatureId(std::string_view formPage, std::string_view name) {
    const std::optional<Match> match =
        firstMatch(formPage, kNamedFeaturePattern, escapeFeatureText(name));
    return match ? match->group(1) : std::string();
}

}  // namespace quobix
