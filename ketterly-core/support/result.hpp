/*
 * Carries success or failure through return values: a function returns either a plain value or
 * fail(...), and both convert to a Result. Callers test ok() first, then take the value or the
 * error, and KETTERLY_TRY hands a failure on to the enclosing function's caller. Result<void>
 * keeps the same protocol with a flag in place of a value.
 */
#pragma once
// Errors as values: a Result holds either the value or the user's sentence.
#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace ketterly {

// The refusal or failure text, carried as a distinct type so that a
// Result<std::string> can tell its value from its error.
struct Error {
    std::string message;
};

inline Error fail(std::string message) { return Error{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
public:
    // The alternative is chosen by index, not by type, because ok() relies on index 0 being the
    // value and 1 the error.
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}
    // Lets a function returning Result<std::string> return a string literal, which would otherwise
    // need two user-defined conversions in a row. T, Error and Result itself are excluded so that
    // they go to their own constructors.
    template <class U>
        requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, T> &&
                 !std::is_same_v<std::decay_t<U>, Error> && !std::is_same_v<std::decay_t<U>, Result>)
    Result(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Call only after ok(). Where NDEBUG removes the assert, std::get still throws
    // std::bad_variant_access on the wrong alternative.
    T& value() & { assert(ok()); return std::get<0>(state_); }
    const T& value() const& { assert(ok()); return std::get<0>(state_); }
    T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    // Moves the value out of an expiring Result; the reference lives no longer than that Result.
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const std::string& error() const { assert(!ok()); return std::get<1>(state_).message; }
    Error take_error() && { assert(!ok()); return std::get<1>(std::move(state_)); }

private:
    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    // The flag, not the text, marks failure, so an error with an empty message is still a failure.
    Result(Error error) : error_(std::move(error.message)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { assert(failed_); return error_; }
    Error take_error() && { return Error{std::move(error_)}; }

private:
    std::string error_;
    bool failed_ = false;
};

using Status = Result<void>;

}  // namespace ketterly

// Propagates a failed Result from the enclosing function.
#define KETTERLY_TRY(expr)                                       \
    do {                                                         \
        if (auto&& ketterly_try_r_ = (expr); !ketterly_try_r_.ok()) \
            return ::ketterly::Error{ketterly_try_r_.error()};   \
    } while (0)
