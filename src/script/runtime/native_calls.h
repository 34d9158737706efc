#pragma once

// A linked native called from a compiled body with its arguments where they are.

#include "script/runtime/runtime.h"

namespace halvren::script::runtime {

// A linked native's entry where its positional arguments, as given, need no
// conversion for its parameters and fit the argument stack; none otherwise.
const NativeEntry* nativeTakingAsIs(const ScriptRuntime& runtime, const CallTarget& target, const ScriptValue* args,
                                    std::uint32_t count);
// That native called as a linked call without named arguments calls it,
// reading the arguments where they are.
Result<ScriptValue> callNativeAsIs(ScriptRuntime& runtime, CallFrame& frame, const NativeEntry& entry,
                                   const ScriptValue* args, std::uint32_t count, std::string_view name);

}  // namespace halvren::script::runtime
