#include "harvest/taobao/title_cleaner.h"

#include <iterator>
#include <map>
#include <memory>
#include <queue>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "text/encoding.h"
#include "text/pattern.h"
#include "text/strings.h"

namespace quobix {
namespace {

constexpr std::string_view kBrandAliasPattern = R"re("name_alias":"([^{]*?)","pid":20000,)re";
constexpr std::string_view kEscapedSlash = R"(\/)";
// Brand names this short (one Chinese character, two letters) would strip ordinary text
// out of titles.
constexpr std::size_t kShortestWordBytes = 3;

bool longEnough(std::string_view word) {
    return gbkLength(word) >= kShortestWordBytes;
}

// A title and its ASCII-folded copy, byte for byte the same length.
struct TitleText {
    std::string original;
    std::string folded;
};

// Every left-to-right, non-overlapping occurrence of `word` (folded, not empty) taken out of
// the title, as a find-and-skip loop does, in one pass with the Knuth-Morris-Pratt table:
// O(title + word).
void removeEvery(TitleText& text, const std::string& word) {
    std::vector<std::size_t> border(word.size(), 0);
    for (std::size_t i = 1, k = 0; i < word.size(); ++i) {
        while (k > 0 && word[i] != word[k]) {
            k = border[k - 1];
        }
        if (word[i] == word[k]) {
            ++k;
        }
        border[i] = k;
    }
    TitleText kept;
    kept.original.reserve(text.original.size());
    kept.folded.reserve(text.folded.size());
    std::size_t matched = 0;
    for (std::size_t i = 0; i < text.folded.size(); ++i) {
        const char c = text.folded[i];
        kept.original += text.original[i];
        kept.folded += c;
        while (matched > 0 && c != word[matched]) {
            matched = border[matched - 1];
        }
        if (c == word[matched]) {
            ++matched;
        }
        if (matched == word.size()) {
            // The match began after the previous one ended, so its bytes are the last kept.
            kept.original.resize(kept.original.size() - word.size());
            kept.folded.resize(kept.folded.size() - word.size());
            matched = 0;
        }
    }
    text = std::move(kept);
}

}  // namespace

// Aho-Corasick over the folded, non-empty words of the list: one pass over a title marks
// every word that occurs in it, in O(title + words marked), after O(list) to build.
class WordAutomaton {
public:
    explicit WordAutomaton(const std::vector<std::string>& words) {
        m_nodes.emplace_back();
        m_wordNode.reserve(words.size());
        for (const std::string& word : words) {
            m_wordNode.push_back(word.empty() ? kNone : insert(toLowerAscii(word)));
        }
        link();
    }

    // The nodes of the words found in `folded`.
    using Found = std::unordered_set<std::size_t>;
    Found find(std::string_view folded) const {
        Found found;
        std::size_t state = 0;
        for (const char c : folded) {
            state = next(state, c);
            // The words ending here, longest first; a node found already has had the rest of
            // its chain found too.
            for (std::size_t node = m_nodes[state].word ? state : m_nodes[state].wordLink;
                 node != kNone && found.insert(node).second; node = m_nodes[node].wordLink) {
            }
        }
        return found;
    }

    // Whether the list's word `index` is among `found`; never for an empty word.
    bool isFound(const Found& found, std::size_t index) const {
        const std::size_t node = m_wordNode[index];
        return node != kNone && found.contains(node);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Node {
        std::map<char, std::size_t> children;
        std::size_t fail = 0;
        std::size_t wordLink = kNone;  // the nearest node on the fail chain that ends a word
        bool word = false;
    };

    std::size_t insert(const std::string& word) {
        std::size_t node = 0;
        for (const char c : word) {
            const auto found = m_nodes[node].children.find(c);
            if (found != m_nodes[node].children.end()) {
                node = found->second;
                continue;
            }
            m_nodes.emplace_back();
            m_nodes[node].children.emplace(c, m_nodes.size() - 1);
            node = m_nodes.size() - 1;
        }
        m_nodes[node].word = true;
        return node;
    }

    // The fail and word links, breadth first.
    void link() {
        std::queue<std::size_t> pending;
        for (const auto& [c, child] : m_nodes[0].children) {
            pending.push(child);
        }
        while (!pending.empty()) {
            const std::size_t node = pending.front();
            pending.pop();
            for (const auto& [c, child] : m_nodes[node].children) {
                const std::size_t fail = next(m_nodes[node].fail, c);
                m_nodes[child].fail = fail;
                m_nodes[child].wordLink = m_nodes[fail].word ? fail : m_nodes[fail].wordLink;
                pending.push(child);
            }
        }
    }

    std::size_t next(std::size_t state, char c) const {
        for (;;) {
            const auto found = m_nodes[state].children.find(c);
            if (found != m_nodes[state].children.end()) {
                return found->second;
            }
            if (state == 0) {
                return 0;
            }
            state = m_nodes[state].fail;
        }
    }

    std::vector<Node> m_nodes;  // the root first
    std::vector<std::size_t> m_wordNode;
};

TitleCleaner::TitleCleaner(const std::vector<std::string>& words)
    : m_automaton(std::make_unique<WordAutomaton>(words)) {
    m_foldedWords.reserve(words.size());
    for (const std::string& word : words) {
        m_foldedWords.push_back(toLowerAscii(word));
    }
}

TitleCleaner::~TitleCleaner() = default;

std::string TitleCleaner::clean(std::string_view title) const {
    TitleText text{std::string(title), toLowerAscii(title)};
    WordAutomaton::Found found = m_automaton->find(text.folded);
    for (std::size_t i = 0; i < m_foldedWords.size(); ++i) {
        // Only a word that is in the title now can change it; each one that does removes at
        // least one byte, and the title is then searched again, since its joins can form
        // words.
        if (m_automaton->isFound(found, i)) {
            removeEvery(text, m_foldedWords[i]);
            found = m_automaton->find(text.folded);
        }
    }
    return std::move(text.original);
}

std::string cleanTitle(std::string_view title, const std::vector<std::string>& words) {
    return TitleCleaner(words).clean(title);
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
