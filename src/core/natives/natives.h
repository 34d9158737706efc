#pragma once

// The engine's natives as a level registers them, in registration order.

#include <cstddef>
#include <string_view>

#include "base/result.h"
#include "script/runtime/runtime.h"

namespace halvren::core {

struct NativeRow {
    std::string_view name;
    std::string_view scriptName;
    std::string_view signature;
    bool query;
    bool setup;
    bool unlisted;
    bool thisArg;
};

inline constexpr std::size_t kNativeCount = 145;

// The rows in registration order.
const NativeRow* nativeRows();

// Registers every row with `context` (the World) as each native's context.
// Error OutOfMemory.
Status registerNatives(script::runtime::ScriptRuntime& runtime, void* context);

}  // namespace halvren::core
