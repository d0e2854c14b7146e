/*
 * Sorts command words in one pass into positional words, flags and options with values, stopping
 * at the first error, so words after it are not looked at.
 */
#include "cli/arguments.h"

namespace quobix::cli {

Arguments::Arguments(const std::vector<std::string>& words,
                     const std::set<std::string>& valueOptions,
                     const std::set<std::string>& flagOptions) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.rfind("--", 0) != 0 || word == "--") {
            m_positional.push_back(word);
            continue;
        }
        const std::string name = word.substr(2);
        // A name in both sets counts as a flag.
        if (flagOptions.count(name) != 0) {
            m_flags.insert(name);
        } else if (valueOptions.count(name) != 0) {
            if (i + 1 >= words.size()) {
                m_error = "option " + word + " needs a value";
                return;
            }
            // The next word is taken as it is, even when it starts with "--"; a repeated option
            // keeps its last value.
            m_values[name] = words[++i];
        } else {
            m_error = "unknown option " + word;
            return;
        }
    }
}

std::optional<std::string> Arguments::value(const std::string& name) const {
    const auto found = m_values.find(name);
    if (found == m_values.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace quobix::cli
