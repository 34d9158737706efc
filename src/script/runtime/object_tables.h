#pragma once

// The runtime's objects, classes, function slots, natives and event subscriptions.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "script/arena.h"
#include "script/runtime/runtime_types.h"

namespace halvren::script {
struct PackageRegistry;
}

namespace halvren::script::runtime {

// The objects, classes, function slots, natives and event subscriptions of
// one runtime, and the arena of the values that outlive a call.
struct ObjectTables {
    // Values that outlive a top-level call.
    Arena arena;
    std::vector<EventSubscription> subscriptions;
    // Raised by every change of the list, so that an emit knows when its
    // snapshot is still all live.
    std::uint64_t subscriptionChanges = 0;
    // One snapshot buffer per emit depth, kept between emits.
    std::array<std::vector<EventSubscription>, 8> emitSnapshots;
    // Natives.
    IdMap<NativeEntry> natives;
    std::vector<std::unique_ptr<NativeEntry>> nativeStore;
    std::unordered_map<std::string, SymbolId> scriptNames;
    std::unordered_map<std::string, std::uint32_t> unknownFunctions;
    std::unordered_set<SymbolId> classicFunctionNames;
    // The object registry: objects in creation order and the first object
    // of each lower-cased name.
    std::vector<std::unique_ptr<ScriptObject>> objects;
    std::unordered_map<std::string, ScriptObject*> objectsByName;
    std::vector<std::unique_ptr<ScriptObject>> componentObjects;
    std::vector<std::unique_ptr<ScriptClass>> classes;
    // Classic classes and parsed class files (arena records), by lower-cased path.
    std::unordered_map<std::string, ScriptClass*> classMap;
    std::unordered_map<std::string, const void*> classicScripts;
    std::vector<std::unique_ptr<FunctionSlot>> slots;
    std::unordered_map<const ComponentDecl*, ScriptClass*> componentClasses;
    // The level's registry: the component layouts the checker stored and the
    // declared enums. None outside a level (no layouts, no enums).
    const PackageRegistry* registry = nullptr;
    // Objects of other levels named by restored references, by the
    // lower-cased "level::name", and their one class.
    std::unordered_map<std::string, ScriptObject*> farObjects;
    std::vector<std::unique_ptr<ScriptObject>> farObjectStore;
    ScriptClass* farClass = nullptr;
};

}  // namespace halvren::script::runtime
