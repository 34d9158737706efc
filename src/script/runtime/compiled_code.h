#pragma once

// The runtime's compiled code: function bodies, init records and their generation.

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "script/arena.h"
#include "script/runtime/runtime_types.h"

namespace halvren::script::runtime {

// Compiled function bodies and what is kept of them: the code arena, its
// number, the class generation and the recorded init functions.
struct CompiledCode {
    CompiledCode();

    // Compiled function bodies, and the number that tells this runtime's
    // apart from another's (numbers are never reused).
    Arena code;
    std::uint64_t codeId = 0;
    bool compileBodies = true;
    // Run bodies without loops and calls compiled also when the engine calls
    // them, not only as inner calls (for tests).
    bool compileEveryBody = false;
    std::unordered_map<const FunctionSlot*, std::unordered_map<const ScriptClass*, std::unique_ptr<InitRecord>>> initRecords;
    std::uint32_t generation = 0;
    bool recordedInit = false;
};

}  // namespace halvren::script::runtime
