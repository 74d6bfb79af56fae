#pragma once

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "foundation/error.h"

namespace garvish {

// What an operation that can fail answers: its value, or the Error that says why not. The
// one way the logic's and the platform's interfaces report a failure.
//
//   Result<int> parsed = parse(text);
//   if (!parsed) return parsed.error();
//   use(*parsed);
template <class T>
class [[nodiscard]] Result {
public:
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "a Result cannot hold an Error");

    // Anything a T can be made of (a unique_ptr of a derived class, a string literal).
    template <class U = T>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, Error> &&
             !std::is_same_v<std::remove_cvref_t<U>, Result>) Result(U&& value)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        assert(ok());
        return std::get<0>(state_);
    }
    const T& value() const& {
        assert(ok());
        return std::get<0>(state_);
    }
    T&& value() && {
        assert(ok());
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    // The value, or null when the operation failed.
    const T* valueIfAny() const { return ok() ? &std::get<0>(state_) : nullptr; }

    // The value, or `fallback` when the operation failed.
    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

    const Error& error() const {
        assert(!ok());
        return std::get<1>(state_);
    }
    // The error as an optional, for callers that keep it for later.
    std::optional<Error> errorIfAny() const {
        return ok() ? std::nullopt : std::optional<Error>(error());
    }

private:
    std::variant<T, Error> state_;
};

// An operation that answers nothing but success or its Error.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }

    const Error& error() const {
        assert(!ok());
        return *error_;
    }
    std::optional<Error> errorIfAny() const { return error_; }

private:
    std::optional<Error> error_;
};

// Success of a Result<void>, spelled out where a bare `{}` would read oddly.
inline Result<void> success() { return {}; }

}  // namespace garvish
