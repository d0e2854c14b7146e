/*
 * Collects the words to take out of item titles and removes them. brandWordsFromPropertyList reads
 * brand names from the property list, titleCleaningWords puts them behind the caller's own words,
 * and cleanTitle applies such a list one word at a time, so the order of the list can change the
 * result.
 */
#include "harvest/title_cleaner.h"

#include <iterator>

#include "text/encoding.h"
#include "text/pattern.h"
#include "text/strings.h"

namespace quobix {
namespace {

// The group cannot cross an opening brace, which keeps a match from running into a later object.
// The final comma keeps out longer ids such as 200001.
constexpr std::string_view kBrandAliasPattern = R"re("name_alias":"([^{]*?)","pid":20000,)re";
constexpr std::string_view kEscapedSlash = R"(\/)";
// Brand names this short (one Chinese character, two letters) would strip ordinary text
// out of titles.
constexpr std::size_t kShortestWordBytes = 3;

bool longEnough(std::string_view word) {
    return gbkLength(word) >= kShortestWordBytes;
}

}  // namespace

std::string cleanTitle(std::string_view title, const std::vector<std::string>& words) {
    std::string cleaned(title);
    // Each word works on what the earlier ones left. With "abc" before "nike", the title "niABCke"
    // becomes "nike" and then empty; in the reverse order "nike" stays.
    for (const std::string& word : words) {
        cleaned = replaceAllIgnoreCase(cleaned, word, "");
    }
    return cleaned;
}

std::vector<std::string> brandWordsFromPropertyList(std::string_view propertyList) {
    std::vector<std::string> words;
    for (const Match& match : patternSearch(propertyList, kBrandAliasPattern)) {
        const std::string& alias = match.group(1);
        if (!longEnough(alias)) {
            continue;
        }
        const std::size_t firstPair = alias.find(kEscapedSlash);
        if (firstPair == std::string::npos) {
            words.push_back(alias);
            continue;
        }
        // For A\/BCD\/EFG the whole alias gives A/BCD/EFG. The first piece, A, is too short, the
        // second, BCD, is added, and the third is not added by itself.
        words.push_back(replaceAll(alias, kEscapedSlash, "/"));
        const std::string_view view(alias);
        const std::string_view first = view.substr(0, firstPair);
        const std::size_t secondStart = firstPair + kEscapedSlash.size();
        const std::size_t nextPair = view.find(kEscapedSlash, secondStart);
        const std::string_view second = nextPair == std::string_view::npos
                                            ? view.substr(secondStart)
                                            : view.substr(secondStart, nextPair - secondStart);
        if (longEnough(first)) {
            words.emplace_back(first);
        }
        if (longEnough(second)) {
            words.emplace_back(second);
        }
    }
    return words;
}

std::vector<std::string> titleCleaningWords(const std::vector<std::string>& brandWordList,
                                            std::string_view propertyList) {
    std::vector<std::string> words = brandWordList;
    std::vector<std::string> brands = brandWordsFromPropertyList(propertyList);
    words.insert(words.end(), std::make_move_iterator(brands.begin()),
                 std::make_move_iterator(brands.end()));
    return words;
}

}  // namespace quobix
