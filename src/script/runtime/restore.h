#pragma once

// Saved script state back into live objects: variables, references to the
// level's objects, their components and objects of other levels.

#include <string_view>

#include "base/result.h"
#include "script/runtime/runtime.h"

namespace halvren::script::runtime {

struct SavedVar {
    std::string_view name;
    ScriptValue value;  // references as text in the reference header
};

// Variables the object lacks, or names never interned, are skipped; values
// replace the variables' values unconverted. Error OutOfMemory.
Status restoreObjectVars(ScriptRuntime& runtime, std::string_view levelName, ScriptObject& object,
                         Span<const SavedVar> saved);

// Lists and maps are rebuilt without recursion, so a deeply nested saved
// value cannot exhaust the stack. Error OutOfMemory.
Result<ScriptValue> restoreSavedValue(ScriptRuntime& runtime, Arena& arena, const ScriptValue& saved,
                                      std::string_view levelName);

// "warning: save: <listener> cannot hear <event> with <handler>: <Error> (dropped)"
void warnSaveDropped(std::string_view listener, std::string_view event, std::string_view handler, Error error);
// The same with "party: ".
void warnPartyRestore(std::string_view listener, std::string_view event, std::string_view handler, Error error);

struct SavedListener {
    std::string_view listener;  // "object" or "object#Component"
    std::string_view event;
    std::string_view handler;
};
// Subscribes each kept listener again; one that fails is warned about
// (warnPartyRestore when `party`, else warnSaveDropped) and dropped. Only
// OutOfMemory ends the restore.
Status restoreListeners(ScriptRuntime& runtime, Span<const SavedListener> listeners, bool party);

}  // namespace halvren::script::runtime
