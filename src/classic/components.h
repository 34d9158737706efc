#pragma once

// Natives by name and components attached to objects.

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/runtime/runtime.h"

namespace halvren::classic {

// Enters a native under its interned name; a later registration of the same
// name replaces the entry, while a shared script name stays with the first.
// Error OutOfMemory.
Status registerNative(script::runtime::ScriptRuntime& runtime, std::string_view name, script::runtime::NativeFunction function,
                      void* context, const script::runtime::NativeDescriptor& descriptor);

// "<component> has no param <parameter>". Error OutOfMemory.
Result<std::string> missingParamText(std::string_view component, std::string_view parameter);

// Attaches a new component of the declaration to the host, with the given
// parameter values, defaults, or zeros. Errors: ScriptFault (fault detail
// filled), OutOfMemory, and the errors of evaluating a default.
Result<script::runtime::ScriptObject*> attachComponent(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& host,
                                              const script::ComponentDecl& declaration, const script::runtime::NamedValue* values,
                                              std::uint32_t count);

struct FaultRecord {
    std::string_view file;
    std::string_view message;
    std::uint32_t line = 0;
};
// "warning: <file>:<line>: <message> (<ErrorName>)" when warnings are on.
void logComponentWarning(const FaultRecord& fault, Error error);
// The same line with any text in the brackets.
void logFaultWarning(const FaultRecord& fault, std::string_view detail);

}  // namespace halvren::classic
