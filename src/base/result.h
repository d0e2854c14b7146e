#pragma once
// What an operation a caller must react to hands back: its value, or a failure with a kind
// the caller can act on and a message in plain words for the seller. Files, the journal, the
// settings file, the package and requests all answer in this one shape; nothing throws
// across a module's edge.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace quobix {

enum class FailureKind {
    Missing,     // nothing is there (no such file)
    Unreadable,  // it is there but cannot be read: no permission, a folder, a special file
    Invalid,     // it was read, but is not what it should be (not an item list, a bad journal)
    TooLarge,    // over the size the program accepts
    Unwritable,  // it could not be written: disk full, no permission, a folder in the way
    Network,     // a request gave no answer (refused, broken off, stalled, over its limit)
    Stopped,     // the run was stopped while it went on
};

struct Failure {
    FailureKind kind = FailureKind::Invalid;
    std::string message;
};

template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::move(value)) {}            // NOLINT: implicit by design
    Result(Failure failure) : m_state(std::move(failure)) {}  // NOLINT: implicit by design

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<T>(m_state);
    }
    const T& value() const& {
        assert(ok());
        return std::get<T>(m_state);
    }
    T&& value() && {
        assert(ok());
        return std::get<T>(std::move(m_state));
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Failure& failure() const {
        assert(!ok());
        return std::get<Failure>(m_state);
    }

private:
    std::variant<T, Failure> m_state;
};

// For an operation with nothing to hand back but that it worked.
struct Done {};
using Status = Result<Done>;

}  // namespace quobix
