#pragma once
// A small command-line reader: positional words and "--name value" / "--flag" options.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quobix::cli {

class Arguments {
public:
    // `valueOptions` take the next word as their value; `flagOptions` take none. Anything
    // else starting with "--" is an error.
    Arguments(const std::vector<std::string>& words, const std::set<std::string>& valueOptions,
              const std::set<std::string>& flagOptions);

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

    const std::vector<std::string>& positional() const { return m_positional; }
    std::optional<std::string> value(const std::string& name) const;
    bool flag(const std::string& name) const { return m_flags.count(name) != 0; }

private:
    std::vector<std::string> m_positional;
    std::map<std::string, std::string> m_values;
    std::set<std::string> m_flags;
    std::string m_error;
};

}  // namespace quobix::cli
