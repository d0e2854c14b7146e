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
    TooLarge,    // larger than any of its sort can be (a list file over 16 MiB)
    OverLimit,   // well-formed, but more than the operation takes at once (over 1000 items)
    Unwritable,  // it could not be written: no permission, a folder in the way
    NoSpace,     // it could not be written for lack of space: the disk or the user's quota is full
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

    // The value, or `fallback` where the caller has decided that a failure counts as it.
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }
    T valueOr(T fallback) && { return ok() ? std::move(*this).value() : std::move(fallback); }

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
