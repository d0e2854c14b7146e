#pragma once
// The two regular-expression flavours of the product, both on PCRE2 in UTF mode.
//
// Pattern search: case-less, multi-line, "." stops only at LF, all matches left to right.
// Perl-style: "." matches line breaks too, case-less unless asked, "$1" replacements; "^"
// and "$" also match at line ends (CR, LF or CR LF), so rules written for text with either
// line end read both.
//
// Compiled patterns are cached. Every match runs under a match limit, so a hostile page
// yields "no match" instead of a hung worker (perlSearchLimited tells the limit apart); a
// pattern that does not compile (values from a page are spliced into some patterns) also
// yields no match.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quobix {

struct Match {
    std::string value;                // the whole match
    std::vector<std::string> groups;  // groups[0] is sub-match 1
    std::size_t offset = 0;           // byte offset of the match in the searched text

    // Sub-match n, counted from 1; "" when it does not exist or did not take part.
    const std::string& group(std::size_t n) const;
};

// Every non-overlapping match, left to right (an empty match advances by one character).
std::vector<Match> patternSearch(std::string_view text, std::string_view pattern);

// The matches of patternSearch for a caller that knows, from an index of the text, every
// place where a match can begin: the pattern is tried only at `starts` (ascending byte
// offsets at character boundaries), each try anchored there, and a start inside an earlier
// match is passed over as the full search would. When every match of the pattern does begin
// at one of `starts`, the result equals patternSearch(text, pattern), a search that fails on
// a limit included (no matches).
std::vector<Match> patternSearchAt(std::string_view text, std::string_view pattern,
                                   std::span<const std::size_t> starts);

// The first match only, for the many rules that read "sub-match n of the first match": the
// search stops there, so a later stretch of the text that runs into the match limit cannot
// take the first match away. std::nullopt when there is none (or the limit cut the search).
std::optional<Match> patternFirstMatch(std::string_view text, std::string_view pattern);

// Every match replaced: "$1" to "$99" stand for existing sub-matches, "$&" for the match,
// "$$" for a dollar sign. On a pattern that does not compile, the text unchanged.
std::string patternReplace(std::string_view text, std::string_view pattern,
                           std::string_view replacement);

struct PerlOptions {
    bool caseSensitive = false;
    // Insert the replacement as it stands ("$1" stays "$1"): for replacement texts that a
    // user typed.
    bool literalReplacement = false;
};

std::vector<Match> perlSearch(std::string_view text, std::string_view pattern,
                              PerlOptions options = {});

// A search that says whether the match limit cut it off. A cut-off search has no matches,
// as perlSearch gives it, but the caller can tell "the text holds none" from "the text was
// too much to search" and say so.
struct LimitedSearch {
    std::vector<Match> matches;
    bool limitHit = false;  // a match, depth or heap limit ended the search
};
LimitedSearch perlSearchLimited(std::string_view text, std::string_view pattern,
                                PerlOptions options = {});

// Every match replaced; "$n" and "${n}" in the replacement stand for sub-match n ("" when
// missing), "$$" for a dollar sign. On a pattern that does not compile, the text unchanged.
std::string perlReplace(std::string_view text, std::string_view pattern,
                        std::string_view replacement, PerlOptions options = {});

}  // namespace quobix
