#include "support/scoped_environment.h"

#include <cstdlib>

namespace quobix::test {
namespace {

void put(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value takes the variable away on Windows.
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
#endif
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {  // NOLINT(concurrency-mt-unsafe)
        m_old = old;
    }
    put(m_name, value ? std::optional<std::string>(value) : std::nullopt);
}

ScopedEnvironment::~ScopedEnvironment() {
    put(m_name, m_old);
}

}  // namespace quobix::test
