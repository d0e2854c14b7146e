#pragma once
// Title cleaning: brand and banned words taken out of an item's title before its row is
// built, when the wizard asks for it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quobix {

class WordAutomaton;

// Every occurrence of every word removed, in list order, ASCII letters compared without
// case (a Chinese character is compared exactly). Empty words remove nothing. Each word in
// turn takes its left-to-right, non-overlapping occurrences out of what the earlier words
// left, so a join an earlier removal made can hold a later word.
//
// Cost: O(list + title) to find which words occur at all, then O(title) for each word that
// does occur when its turn comes (such a word shortens the title, so there are at most
// `title` of them); the words that do not occur cost nothing more. The reader caps titles
// at kMaxTitleBytes (harvest/detail_page_reader.h).
std::string cleanTitle(std::string_view title, const std::vector<std::string>& words);

// cleanTitle with its word list prepared once (O(list)) for many titles: each title then
// costs O(title) for each word it holds and a look-up per word of the list. Safe from any
// thread.
class TitleCleaner {
public:
    explicit TitleCleaner(const std::vector<std::string>& words);
    ~TitleCleaner();
    TitleCleaner(const TitleCleaner&) = delete;
    TitleCleaner& operator=(const TitleCleaner&) = delete;

    std::string clean(std::string_view title) const;

private:
    std::unique_ptr<const WordAutomaton> m_automaton;
    std::vector<std::string> m_foldedWords;
};

// The brand names of a Taobao property list (brand property 20000): every "name_alias".
// Aliases of two GBK bytes or less are skipped; an alias with a JSON-escaped slash ("\/")
// gives the alias with plain slashes, then its first and second piece when each is longer
// than two GBK bytes.
std::vector<std::string> brandWordsFromPropertyList(std::string_view propertyList);

// The cleaning list: the Brand-word list first, then the property list's brand names
// (none when `propertyList` is empty, as in the 商机助理 kind).
std::vector<std::string> titleCleaningWords(const std::vector<std::string>& brandWordList,
                                            std::string_view propertyList);

}  // namespace quobix
