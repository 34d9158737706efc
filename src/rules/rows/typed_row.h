#pragma once

// The small records several rule kinds share.

#include <cstdint>
#include <new>

#include "base/result.h"
#include "rules/rows/row_spec.h"

namespace halvren::rules {

// A value with its present flag, for fields that override only when given.
struct OptInt {
    std::int32_t value = 0;
    bool present = false;
};
struct OptBool {
    bool value = false;
    bool present = false;
};

// A list of objects where each entry is a name or a classic number; the
// two arrays run in parallel, entry i being names[i] when not empty, else
// numbers[i].
struct ObjectList {
    script::Span<std::int32_t> numbers;
    script::Span<std::string_view> names;
};

}  // namespace halvren::rules
