#pragma once

// Result and Status: a value or one named error.

#include <cassert>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/error.h"

namespace halvren {

namespace detail {

// The value or the error in one union and a flag: a value type that copies
// as bytes keeps Result copyable as bytes, with no variant machinery.
template <class T>
struct PlainResultState {
    union Slot {
        T value;
        Error error;
        Slot(const T& v) : value(v) {}
        Slot(Error e) : error(e) {}
    } slot;
    bool ok;

    PlainResultState(const T& v) : slot(v), ok(true) {}
    PlainResultState(Error e) : slot(e), ok(false) {}
    bool holdsValue() const { return ok; }
    T& get() { return slot.value; }
    const T& get() const { return slot.value; }
    Error getError() const { return slot.error; }
};

template <class T>
struct VariantResultState {
    std::variant<T, Error> state;

    VariantResultState(const T& v) : state(v) {}
    VariantResultState(T&& v) : state(std::move(v)) {}
    VariantResultState(Error e) : state(e) {}
    bool holdsValue() const { return state.index() == 0; }
    T& get() { return std::get<0>(state); }
    const T& get() const { return std::get<0>(state); }
    Error getError() const { return std::get<1>(state); }
};

template <class T>
using ResultState = std::conditional_t<std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                                       PlainResultState<T>, VariantResultState<T>>;

}  // namespace detail

// A value or one named error. Small on purpose: std::expected is not
// available to every compiler we build with.
template <class T>
class [[nodiscard]] Result {
public:
    Result(const T& value) : state_(value) {}
    Result(T&& value) : state_(std::move(value)) {}
    Result(Error error) : state_(error) {}

    bool ok() const { return state_.holdsValue(); }
    explicit operator bool() const { return ok(); }

    Error error() const {
        assert(!ok());
        return state_.getError();
    }

    T& value() & {
        assert(ok());
        return state_.get();
    }
    const T& value() const& {
        assert(ok());
        return state_.get();
    }
    T&& value() && {
        assert(ok());
        return std::move(state_.get());
    }

    T valueOr(T fallback) const { return ok() ? state_.get() : std::move(fallback); }

    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

private:
    detail::ResultState<T> state_;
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
