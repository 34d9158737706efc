#pragma once

// The runtime's call state: the running calls, their budgets, faults and argument stacks.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "script/arena.h"
#include "script/runtime/runtime_types.h"

namespace halvren::script::runtime {

// The state of the calls being made: depth, faults, budgets and the
// argument stacks.
struct CallState {
    CallState() : argStack(new ScriptValue[kArgStackSize]), namedStack(new NamedValue[kNamedStackSize]) {}

    FaultDetail diagnostic;  // filled by failStatement
    ScriptObject* actingObject = nullptr;
    std::unordered_map<std::string, std::uint32_t> unknownNames;
    std::uint64_t topLevelCalls = 0;
    // Advanced each time a script function starts, inner calls included.
    std::uint64_t callSerial = 0;
    // Temporaries of a top-level call; reset when the depth returns to 0.
    Arena scratch;
    // Frames of the calls compiled bodies make to one another, as a stack.
    std::unique_ptr<std::byte[]> compiledFrames;
    std::uint32_t compiledLevels = 0;
    FaultDetail fault;
    std::uint32_t callDepth = 0;
    std::uint32_t emitDepth = 0;
    bool linkedCall = false;
    // Set by the outermost script-call boundary (script_call_boundary.h).
    bool insideScriptCall = false;
    // Safety bounds.
    std::uint32_t evalNesting = 0;
    std::uintptr_t stackBase = 0;  // where the outermost evaluation began
    std::uint64_t stepBudget = kDefaultStepBudget;
    std::uint64_t stepsUsed = 0;
    std::uint64_t byteBudget = kDefaultByteBudget;
    // Texts held by object variables, and those they replaced during the
    // top-level call (in retiredTexts); both count toward the byte budget.
    std::uint64_t variableTextBytes = 0;
    std::uint64_t retiredTextBytes = 0;
    std::vector<std::unique_ptr<char[]>> retiredTexts;
    // Argument values of the calls being made, as a stack, so that calls
    // allocate nothing and evaluation frames stay small.
    std::unique_ptr<ScriptValue[]> argStack;
    std::uint32_t argTop = 0;
    std::unique_ptr<NamedValue[]> namedStack;
    std::uint32_t namedTop = 0;
};

}  // namespace halvren::script::runtime
