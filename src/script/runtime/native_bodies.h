#pragma once

// The bodies of the engine's natives by the name they are registered under.
// Each floor that owns natives enters its bodies once at start-up; a level
// start pairs every row of the native table with its body here. Main thread.

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "script/runtime/runtime.h"

namespace halvren::script::runtime {

struct NativeBody {
    std::string_view name;  // static text
    NativeFunction function = nullptr;
};

// A name entered twice keeps its first body; the second is remembered for
// the start-up check.
void addNativeBody(std::string_view name, NativeFunction function);
void addNativeBodies(std::initializer_list<NativeBody> bodies);

// None when no floor entered the name.
NativeFunction findNativeBody(std::string_view name);

// Every body entered, in entry order, and the names entered again.
const std::vector<NativeBody>& nativeBodies();
const std::vector<std::string_view>& repeatedNativeBodies();

// The runtime's own natives: the text helpers, object names and tests, events
// and battle variables.
void registerRuntimeNatives();

}  // namespace halvren::script::runtime
