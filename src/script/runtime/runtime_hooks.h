#pragma once

// The hooks and tables the engine installs in a runtime.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/runtime/runtime_types.h"
#include "script/value.h"

namespace halvren::script::runtime {

// Hooks the level start installs (the engine side of the runtime).
// Whether a text stored into the int variable `variable` stands for a number.
using NameToNumberHook = std::optional<std::int32_t> (*)(void* context, std::string_view variable, std::string_view text);
using NativeMethodHook = Result<ScriptValue> (*)(void* context, ScriptRuntime& runtime, ScriptObject* object,
                                                  std::string_view method, const ScriptValue* args, std::uint32_t count);
using HostVariableHook = std::optional<ScriptValue> (*)(void* context, ScriptObject& object, std::string_view field);
using HostKindHook = std::string_view (*)(void* context, const ScriptObject& object);
// The bytes of a class file by its path as written; none when there is none.
using ScriptReadHook = Result<std::optional<std::string>> (*)(void* context, std::string_view path);
// Answers a trait method for a component whose class has a native handler table.
using NativeHandlerHook = Result<CallResult> (*)(void* context, ScriptRuntime& runtime, ScriptObject& component,
                                                 std::uint8_t kind, std::string_view method, ScriptValue* args,
                                                 std::uint32_t count);

// The hooks and tables the engine installs for the runtime.
struct RuntimeHooks {
    NameToNumberHook nameToNumber = nullptr;
    void* nameToNumberContext = nullptr;
    NativeMethodHook nativeMethod = nullptr;
    void* nativeMethodContext = nullptr;
    HostVariableHook hostVariable = nullptr;
    void* hostVariableContext = nullptr;
    HostKindHook hostKind = nullptr;
    void* hostKindContext = nullptr;
    ScriptReadHook readScript = nullptr;
    void* readScriptContext = nullptr;
    NativeHandlerHook nativeHandler = nullptr;
    void* nativeHandlerContext = nullptr;
    // Set by the level start with the hooks that have a world context.
    bool hostVariablePresent = false;
    bool nativeMethodPresent = false;
    // The engine's ability-component table and its row count.
    const void* abilityTable = nullptr;
    std::uint32_t abilityCount = 0;
    ClassicCompiler* classicCompiler = nullptr;
    const FoundationTables* foundation = nullptr;  // loadFoundation() when none
};

}  // namespace halvren::script::runtime
