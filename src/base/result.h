#pragma once

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "base/error.h"

namespace halvren {

// A value or one named error. Small on purpose: std::expected is not
// available to every compiler we build with.
template <class T>
class [[nodiscard]] Result {
public:
    Result(const T& value) : state_(value) {}
    Result(T&& value) : state_(std::move(value)) {}
    Result(Error error) : state_(error) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    Error error() const {
        assert(!ok());
        return std::get<1>(state_);
    }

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

    T valueOr(T fallback) const { return ok() ? std::get<0>(state_) : std::move(fallback); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    std::variant<T, Error> state_;
};

// Nothing or one named error.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(error) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    Error error() const {
        assert(!ok());
        return *error_;
    }

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

}  // namespace halvren

#define HV_CONCAT_INNER(a, b) a##b
#define HV_CONCAT(a, b) HV_CONCAT_INNER(a, b)

// Returns the error of a failed Result or Status from the enclosing function.
#define HV_TRY(expr)                                  \
    do {                                              \
        auto&& hv_try_result_ = (expr);               \
        if (!hv_try_result_) return hv_try_result_.error(); \
    } while (0)

// Declares or assigns `lhs` from a Result, returning its error on failure.
#define HV_TRY_ASSIGN(lhs, expr) HV_TRY_ASSIGN_IMPL(HV_CONCAT(hv_try_tmp_, __LINE__), lhs, expr)
#define HV_TRY_ASSIGN_IMPL(tmp, lhs, expr) \
    auto tmp = (expr);                     \
    if (!tmp) return tmp.error();          \
    lhs = std::move(tmp).value()
