#include "text/pattern.h"

#include <pcre2.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "base/per_thread.h"
#include "text/utf8.h"

namespace quobix {

namespace {

// Limits per match attempt. An ordinary page of half a megabyte needs well under a million
// backtracking steps for a lazy ".*?" that runs to its end; a runaway pattern such as
// (a+)+$ on a long run of a's needs billions and is cut off after these few million.
constexpr std::uint32_t kMatchLimit = 5'000'000;
constexpr std::uint32_t kDepthLimit = 1'000'000;
constexpr std::uint32_t kHeapLimitKiB = 128 * 1024;
constexpr std::size_t kJitStackStart = std::size_t{32} * 1024;
// Address space reserved per thread, touched only as deep matches need it: enough for a
// repeated group over half a megabyte before the slower interpreter has to take over.
constexpr std::size_t kJitStackMax = std::size_t{32} * 1024 * 1024;

// Patterns with page values spliced into them are many and used once; past this size the
// cache starts afresh rather than growing for the whole run.
constexpr std::size_t kCacheCapacity = 2000;

enum class Flavour { Search, Perl };

struct CompiledPattern {
    pcre2_code* code = nullptr;
    std::uint32_t captureCount = 0;

    CompiledPattern() = default;
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    ~CompiledPattern() { pcre2_code_free(code); }
};

using PatternPtr = std::shared_ptr<const CompiledPattern>;

std::uint32_t compileOptions(Flavour flavour, bool caseSensitive) {
    // Invalid UTF-8 in a subject is matched around instead of failing the whole search.
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_MULTILINE;
    if (!caseSensitive) {
        options |= PCRE2_CASELESS;
    }
    if (flavour == Flavour::Search) {
        // ECMAScript escapes (\uhhhh is a character, \xhh takes exactly two digits), and
        // "^" matches after a final LF too: an empty last line is a line of its own.
        options |= PCRE2_ALT_BSUX | PCRE2_ALT_CIRCUMFLEX;
    } else {
        options |= PCRE2_DOTALL;
    }
    return options;
}

PatternPtr compilePattern(std::string_view pattern, Flavour flavour, std::uint32_t options) {
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (context == nullptr) {
        return nullptr;
    }
    // The search flavour stops "." and anchors at LF only; the Perl flavour's "^" and "$"
    // see CR, LF and CR LF as line ends.
    pcre2_set_newline(context,
                      flavour == Flavour::Search ? PCRE2_NEWLINE_LF : PCRE2_NEWLINE_ANYCRLF);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                     options, &errorCode, &errorOffset, context);
    pcre2_compile_context_free(context);
    if (code == nullptr) {
        return nullptr;
    }
    auto compiled = std::make_shared<CompiledPattern>();
    compiled->code = code;
    pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &compiled->captureCount);
    // Without JIT support (or when it fails) the interpreter runs the same pattern.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    return compiled;
}

// Shared by all workers. A pattern that does not compile is remembered too (as null), so a
// bad pattern costs one compile attempt, not one per page. `anchored` compiles the pattern to
// match only where a try starts: anchoring at match time would leave JIT out, and the
// interpreter checks the UTF-8 of the whole rest of the subject on every try.
PatternPtr cachedPattern(std::string_view pattern, Flavour flavour, bool caseSensitive,
                         bool anchored = false) {
    static std::mutex mutex;
    static std::unordered_map<std::string, PatternPtr> cache;

    const std::uint32_t options =
        compileOptions(flavour, caseSensitive) | (anchored ? PCRE2_ANCHORED : 0U);
    std::string key;
    key.reserve(pattern.size() + 12);
    key += std::to_string(options);
    key += flavour == Flavour::Search ? 'S' : 'P';
    key += ':';
    key += pattern;
    {
        std::lock_guard lock(mutex);
        if (auto found = cache.find(key); found != cache.end()) {
            return found->second;
        }
    }
    PatternPtr compiled = compilePattern(pattern, flavour, options);
    std::lock_guard lock(mutex);
    if (cache.size() >= kCacheCapacity) {
        cache.clear();  // holders keep their shared_ptr alive
    }
    cache.emplace(std::move(key), compiled);
    return compiled;
}

// Match contexts and JIT stacks are not thread-safe; each thread keeps one of each.
class MatchResources {
public:
    MatchResources() {
        m_context = pcre2_match_context_create(nullptr);
        if (m_context == nullptr) {
            return;
        }
        pcre2_set_match_limit(m_context, kMatchLimit);
        pcre2_set_depth_limit(m_context, kDepthLimit);
        pcre2_set_heap_limit(m_context, kHeapLimitKiB);
        m_jitStack = pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr);
        if (m_jitStack != nullptr) {
            pcre2_jit_stack_assign(m_context, nullptr, m_jitStack);
        }
    }
    ~MatchResources() {
        pcre2_jit_stack_free(m_jitStack);
        pcre2_match_context_free(m_context);
    }
    MatchResources(const MatchResources&) = delete;
    MatchResources& operator=(const MatchResources&) = delete;

    pcre2_match_context* context() const { return m_context; }

private:
    pcre2_match_context* m_context = nullptr;
    pcre2_jit_stack* m_jitStack = nullptr;
};

pcre2_match_context* matchContext() {
    return perThread<MatchResources>().context();
}

class MatchData {
public:
    explicit MatchData(const CompiledPattern& pattern)
        : m_data(pcre2_match_data_create_from_pattern(pattern.code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(m_data); }
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;

    pcre2_match_data* get() const { return m_data; }

private:
    pcre2_match_data* m_data;
};

enum class Outcome { Matched, NoMatch, Failed };

Outcome matchOnce(const CompiledPattern& pattern, std::string_view subject, std::size_t start,
                  std::uint32_t options, pcre2_match_data* data) {
    // An empty view may carry a null pointer, which PCRE2 does not take as a subject.
    const char* bytes = subject.data() != nullptr ? subject.data() : "";
    const auto run = [&](std::uint32_t extra) {
        return pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(bytes), subject.size(), start,
                           options | extra, data, matchContext());
    };
    int rc = run(0);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // A legitimately deep match can outgrow the JIT stack; the interpreter keeps its
        // frames on the heap under the heap limit instead.
        rc = run(PCRE2_NO_JIT);
    }
    if (rc >= 0) {
        return Outcome::Matched;
    }
    return rc == PCRE2_ERROR_NOMATCH ? Outcome::NoMatch : Outcome::Failed;
}

Match makeMatch(const CompiledPattern& pattern, std::string_view subject, pcre2_match_data* data) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const std::uint32_t pairs = pcre2_get_ovector_count(data);
    const auto piece = [&](std::uint32_t n) -> std::string {
        if (n >= pairs) {
            return {};
        }
        const PCRE2_SIZE begin = ovector[std::size_t{2} * n];
        const PCRE2_SIZE end = ovector[std::size_t{2} * n + 1];
        // \K can put the start after the end; such a piece reads as empty.
        if (begin == PCRE2_UNSET || end == PCRE2_UNSET || end < begin) {
            return {};
        }
        return std::string(subject.substr(begin, end - begin));
    };
    Match match;
    match.value = piece(0);
    match.offset = ovector[0];
    match.groups.reserve(pattern.captureCount);
    for (std::uint32_t n = 1; n <= pattern.captureCount; ++n) {
        match.groups.push_back(piece(n));
    }
    return match;
}

// Span of a match in the subject, for copying the text between matches.
struct Span {
    std::size_t begin;
    std::size_t end;
};

// All matches of a compiled pattern. In the search flavour, after an empty match the next
// attempt starts one character on. The Perl flavour behaves like Perl: after an empty match the
// next match may start at the same place but must not be empty there. On a limit or other matching
// error the whole search counts as failed and `ok` is false.
std::vector<Match> allMatches(const CompiledPattern& pattern, std::string_view subject,
                              Flavour flavour, std::vector<Span>* spans, bool& ok) {
    std::vector<Match> matches;
    ok = true;
    MatchData data(pattern);
    if (data.get() == nullptr) {
        ok = false;
        return matches;
    }
    std::size_t start = 0;
    std::uint32_t options = 0;
    while (start <= subject.size()) {
        const Outcome outcome = matchOnce(pattern, subject, start, options, data.get());
        if (outcome == Outcome::Failed) {
            ok = false;
            matches.clear();
            return matches;
        }
        if (outcome == Outcome::NoMatch) {
            break;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        const std::size_t begin = ovector[0];
        const std::size_t end = ovector[1] < ovector[0] ? ovector[0] : ovector[1];
        matches.push_back(makeMatch(pattern, subject, data.get()));
        if (spans != nullptr) {
            spans->push_back(Span{begin, end});
        }
        if (end > begin) {
            start = end;
            options = 0;
        } else if (flavour == Flavour::Search) {
            start = end + utf8Advance(subject, end);
            options = 0;
        } else {
            start = end;
            options = PCRE2_NOTEMPTY_ATSTART;
        }
    }
    return matches;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "$$", "$&", "$`" and "$'" read alike in both replacement formats; only group numbers differ.
// True when `next`, the character after a "$", was one of them and its text is in `out`.
bool appendMatchToken(std::string& out, char next, const Match& match, std::string_view subject,
                      Span span) {
    switch (next) {
        case '$':
            out += '$';
            return true;
        case '&':
            out += match.value;
            return true;
        case '`':
            out.append(subject.substr(0, span.begin));
            return true;
        case '\'':
            out.append(subject.substr(span.end));
            return true;
        default:
            return false;
    }
}

// A format's group reference: `after` is the replacement past a "$" that is none of the tokens
// above (never empty). Appends the group named at its start and returns how many characters
// named it, or 0 when none do and the "$" stands for itself.
using GroupReader = std::size_t (*)(std::string& out, std::string_view after, const Match& match);

void appendReplacement(std::string& out, std::string_view replacement, const Match& match,
                       std::string_view subject, Span span, GroupReader readGroup) {
    std::size_t i = 0;
    while (i < replacement.size()) {
        const char c = replacement[i];
        if (c != '$' || i + 1 == replacement.size()) {
            out += c;
            ++i;
            continue;
        }
        if (appendMatchToken(out, replacement[i + 1], match, subject, span)) {
            i += 2;
        } else if (const std::size_t read = readGroup(out, replacement.substr(i + 1), match);
                   read > 0) {
            i += 1 + read;
        } else {
            out += '$';
            ++i;
        }
    }
}

// The Perl flavour's replacement format: $n and ${n} (sub-match n, "" when the pattern has no such
// group or it did not take part; $0 is the whole match), $& the match, $` and $' the text
// before and after it, $$ a dollar sign. Any other "$" stands for itself. This reads its
// group references.
std::size_t appendPerlGroup(std::string& out, std::string_view after, const Match& match) {
    const auto groupText = [&](std::size_t n) -> std::string_view {
        return n == 0 ? std::string_view(match.value) : std::string_view(match.group(n));
    };
    // The number whose digits start at `j`, read no further than a group could go; returns
    // where the reading stopped.
    const auto readNumber = [&](std::size_t j, std::size_t& n) {
        n = 0;
        while (j < after.size() && isDigit(after[j]) && n < 100000) {
            n = n * 10 + static_cast<std::size_t>(after[j] - '0');
            ++j;
        }
        return j;
    };
    std::size_t n = 0;
    if (isDigit(after[0])) {
        std::size_t j = readNumber(0, n);
        while (j < after.size() && isDigit(after[j])) {
            ++j;  // absurdly long numbers name no group
        }
        out.append(groupText(n));
        return j;
    }
    if (after[0] == '{') {
        const std::size_t j = readNumber(1, n);
        if (j > 1 && j < after.size() && after[j] == '}') {
            out.append(groupText(n));
            return j + 1;
        }
    }
    return 0;
}

// The search flavour's replacement format: $1 to $99 name existing groups (a group that did not
// take part reads ""), $& the match, $` and $' the text around it, $$ a dollar sign; a
// reference to a group the pattern lacks stays as written. This reads its group references.
std::size_t appendSearchGroup(std::string& out, std::string_view after, const Match& match) {
    if (!isDigit(after[0])) {
        return 0;
    }
    const std::size_t groupCount = match.groups.size();
    const std::size_t one = static_cast<std::size_t>(after[0] - '0');
    std::size_t two = 0;
    const bool hasSecond = after.size() > 1 && isDigit(after[1]);
    if (hasSecond) {
        two = one * 10 + static_cast<std::size_t>(after[1] - '0');
    }
    if (hasSecond && two >= 1 && two <= groupCount) {
        out += match.group(two);
        return 2;
    }
    if (one >= 1 && one <= groupCount) {
        out += match.group(one);
        return 1;
    }
    return 0;
}

template <typename Append>
std::string replaceMatches(std::string_view text, const CompiledPattern& pattern, Flavour flavour,
                           Append append) {
    std::vector<Span> spans;
    bool ok = true;
    const std::vector<Match> matches = allMatches(pattern, text, flavour, &spans, ok);
    if (!ok || matches.empty()) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (std::size_t k = 0; k < matches.size(); ++k) {
        out.append(text.substr(copied, spans[k].begin - copied));
        append(out, matches[k], spans[k]);
        copied = spans[k].end;
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace

const std::string& Match::group(std::size_t n) const {
    static const std::string empty;
    if (n == 0 || n > groups.size()) {
        return empty;
    }
    return groups[n - 1];
}

std::vector<Match> patternSearch(std::string_view text, std::string_view pattern) {
    const PatternPtr compiled = cachedPattern(pattern, Flavour::Search, false);
    if (!compiled) {
        return {};
    }
    bool ok = true;
    return allMatches(*compiled, text, Flavour::Search, nullptr, ok);
}

std::vector<Match> patternSearchAt(std::string_view text, std::string_view pattern,
                                   std::span<const std::size_t> starts) {
    const PatternPtr compiled = cachedPattern(pattern, Flavour::Search, false, true);
    if (!compiled) {
        return {};
    }
    MatchData data(*compiled);
    if (data.get() == nullptr) {
        return {};
    }
    std::vector<Match> matches;
    std::size_t next = 0;  // where the full search would try next
    for (const std::size_t start : starts) {
        if (start < next || start > text.size()) {
            continue;
        }
        const Outcome outcome = matchOnce(*compiled, text, start, 0, data.get());
        if (outcome == Outcome::Failed) {
            return {};
        }
        if (outcome == Outcome::NoMatch) {
            continue;
        }
        // The same step past a match as allMatches takes.
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        const std::size_t begin = ovector[0];
        const std::size_t end = ovector[1] < ovector[0] ? ovector[0] : ovector[1];
        matches.push_back(makeMatch(*compiled, text, data.get()));
        next = end > begin ? end : end + utf8Advance(text, end);
    }
    return matches;
}

std::optional<Match> patternFirstMatch(std::string_view text, std::string_view pattern) {
    const PatternPtr compiled = cachedPattern(pattern, Flavour::Search, false);
    if (!compiled) {
        return std::nullopt;
    }
    MatchData data(*compiled);
    if (data.get() == nullptr || matchOnce(*compiled, text, 0, 0, data.get()) != Outcome::Matched) {
        return std::nullopt;
    }
    return makeMatch(*compiled, text, data.get());
}

std::string patternReplace(std::string_view text, std::string_view pattern,
                           std::string_view replacement) {
    const PatternPtr compiled = cachedPattern(pattern, Flavour::Search, false);
    if (!compiled) {
        return std::string(text);
    }
    return replaceMatches(
        text, *compiled, Flavour::Search, [&](std::string& out, const Match& match, Span span) {
            appendReplacement(out, replacement, match, text, span, appendSearchGroup);
        });
}

std::vector<Match> perlSearch(std::string_view text, std::string_view pattern,
                              PerlOptions options) {
    return perlSearchLimited(text, pattern, options).matches;
}

LimitedSearch perlSearchLimited(std::string_view text, std::string_view pattern,
                                PerlOptions options) {
    const PatternPtr compiled = cachedPattern(pattern, Flavour::Perl, options.caseSensitive);
    if (!compiled) {
        return {};
    }
    bool ok = true;
    LimitedSearch search;
    search.matches = allMatches(*compiled, text, Flavour::Perl, nullptr, ok);
    search.limitHit = !ok;
    return search;
}

std::string perlReplace(std::string_view text, std::string_view pattern,
                        std::string_view replacement, PerlOptions options) {
    const PatternPtr compiled = cachedPattern(pattern, Flavour::Perl, options.caseSensitive);
    if (!compiled) {
        return std::string(text);
    }
    return replaceMatches(
        text, *compiled, Flavour::Perl, [&](std::string& out, const Match& match, Span span) {
            if (options.literalReplacement) {
                out.append(replacement);
            } else {
                appendReplacement(out, replacement, match, text, span, appendPerlGroup);
            }
        });
}

}  // namespace quobix
