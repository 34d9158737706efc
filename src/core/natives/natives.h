#pragma once

// The engine's natives as a level registers them, in registration order:
// the descriptor of each row. The bodies live with the floor whose behaviour
// they run, which enters them by name at start-up (script/runtime/native_bodies.h).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// Registers every row with its body and `context` (the World) as each
// native's context. Errors: OutOfMemory; NoSuchNative for a row whose body no
// floor entered.
Status registerNatives(script::runtime::ScriptRuntime& runtime, void* context);

// What the start-up check reports: "<name>: no body" for a row without one,
// "<name>: a second body" for a name entered twice, "<name>: no row" for a
// body no row names. Empty when every row has exactly one body.
std::vector<std::string> nativeBodyFaults();

}  // namespace halvren::core
