#pragma once
// An environment variable set, or taken away, for one test; its old value is put back after.

#include <optional>
#include <string>

namespace quobix::test {

class ScopedEnvironment {
public:
    // `value` nullptr: the variable is not set while this lives.
    ScopedEnvironment(const char* name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}  // namespace quobix::test
