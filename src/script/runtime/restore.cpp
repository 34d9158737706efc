#include "script/runtime/restore.h"

#include <new>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "script/runtime/trait_calls.h"

namespace halvren::script::runtime {
namespace {

// The lower-cased key makes references that differ only in case share one object: "Town" and
// "Door" give "town::door". The spelling of the first reference is the one kept.
ScriptObject* farObject(ScriptRuntime& runtime, std::string_view level, std::string_view name) {
    const std::string key = text::toLowerAscii(text::cat(level, "::", name));
    auto found = runtime.farObjects.find(key);
    if (found != runtime.farObjects.end()) return found->second;
    if (runtime.farClass == nullptr) {
        runtime.farClass = runtime.newClass();
        runtime.farClass->className = "far";
    }
    auto object = std::make_unique<ScriptObject>();
    // The name and level are copied into the runtime's arena because the object keeps views of
    // them after the saved text may be gone.
    object->name = runtime.arena.copyText(name);
    object->cls = runtime.farClass;
    object->ref.qualifier = runtime.arena.copyText(level);
    object->active = 0;
    ScriptObject* raw = object.get();
    // The store owns the object before the map points to it, so a failed insertion leaves an
    // unlisted object and no dangling pointer.
    runtime.farObjectStore.push_back(std::move(object));
    runtime.farObjects.emplace(key, raw);
    return raw;
}

// With level "Town", the text "town::gate" is cut to "gate" and looked up here, while "cave::gate"
// leads to farObject. The whole remaining text is tried as an object's name before it is split at
// the last '#', so "Hero#Bag" means component Bag of Hero only if no object bears the full name.
ScriptValue restoreReference(ScriptRuntime& runtime, std::string_view text, std::string_view levelName) {
    const std::size_t split = text.find("::");
    if (split != std::string_view::npos) {
        const std::string_view level = text.substr(0, split);
        const std::string_view name = text.substr(split + 2);
        if (!text::equalsNoCase(level, levelName)) return referenceTo(*farObject(runtime, level, name));
        text = name;
    }
    if (ScriptObject* object = objectByName(runtime, text)) {
        object->ref.name = object->name;
        return ScriptValue::ofObject(&object->ref);
    }
    const std::size_t hash = text.rfind('#');
    if (hash != std::string_view::npos)
        if (ScriptObject* owner = objectByName(runtime, text.substr(0, hash)))
            for (ScriptObject* component : owner->components)
                if (component->name == text.substr(hash + 1)) {
                    component->ref.name = component->name;
                    return ScriptValue::ofObject(&component->ref);
                }
    return ScriptValue::nil();
}

ScriptValue* newItems(Arena& arena, std::uint32_t count) {
    // An empty container still asks for room for one value, so the arena never sees a request of
    // zero bytes. That room stays unconstructed.
    void* at = arena.allocate(sizeof(ScriptValue) * (count == 0 ? 1 : count), alignof(ScriptValue));
    // Thrown rather than returned; the memory boundary in restoreSavedValue encloses these calls.
    if (at == nullptr) throw std::bad_alloc();
    auto* items = static_cast<ScriptValue*>(at);
    for (std::uint32_t i = 0; i < count; ++i) new (items + i) ScriptValue();
    return items;
}

// Children still to restore: `count` saved values into fresh slots.
struct Pending {
    // These point into the saved container, which must stay unchanged until the work list is
    // empty.
    const ScriptValue* from;
    ScriptValue* into;
    std::uint32_t count;
};

// A container gets fresh slots now and its children queued; anything else
// is restored at once.
Result<ScriptValue> restoreOne(ScriptRuntime& runtime, Arena& arena, const ScriptValue& saved,
                               std::string_view levelName, std::vector<Pending>& work) {
    switch (saved.kind) {
    case ValueKind::object:
        if (saved.payload.object == nullptr) return ScriptValue::nil();
        return restoreReference(runtime, saved.payload.object->name, levelName);
    case ValueKind::list: {
        const ListSlice list = saved.payload.list;
        ScriptValue* items = newItems(arena, list.count);
        // The list returned below already points at these slots, which hold default values until
        // the queued entry is worked off.
        work.push_back({list.items, items, list.count});
        return ScriptValue::ofList(items, list.count);
    }
    case ValueKind::map: {
        const ScriptMap* from = saved.payload.map;
        if (from == nullptr) return saved;
        auto* map = static_cast<ScriptMap*>(arena.allocate(sizeof(ScriptMap), alignof(ScriptMap)));
        if (map == nullptr) throw std::bad_alloc();
        ScriptValue* keys = newItems(arena, from->keyCount);
        ScriptValue* values = newItems(arena, from->valueCount);
        new (map) ScriptMap{keys, from->keyCount, values, from->valueCount};
        work.push_back({from->keys, keys, from->keyCount});
        work.push_back({from->values, values, from->valueCount});
        return ScriptValue::ofMap(map);
    }
    // The kinds left here hold no references to look up and need no queue entry.
    default: return cloneScriptValue(saved, arena);
    }
}

void warnDropped(std::string_view prefix, std::string_view listener, std::string_view event, std::string_view handler,
                 Error error) {
    logWarningf(prefix, listener, " cannot hear ", event, " with ", handler, ": ", errorName(error), " (dropped)");
}

}  // namespace

Result<ScriptValue> restoreSavedValue(ScriptRuntime& runtime, Arena& arena, const ScriptValue& saved,
                                      std::string_view levelName) {
    // A restore is an entry of its own: the engine restores outside any call.
    return withMemoryBoundary([&]() -> Result<ScriptValue> {
        // Used as a stack. For a list holding the list [1] and 2, the first round queues the inner
        // list's one slot and clones the 2; the second round fills in the 1. The order of entries
        // is free, as each writes only to its own slots.
        std::vector<Pending> work;
        HV_TRY_ASSIGN(ScriptValue result, restoreOne(runtime, arena, saved, levelName, work));
        while (!work.empty()) {
            // Copied out, since pop_back destroys the entry and restoreOne may push to the list
            // and move its storage.
            const Pending next = work.back();
            work.pop_back();
            for (std::uint32_t i = 0; i < next.count; ++i) {
                HV_TRY_ASSIGN(next.into[i], restoreOne(runtime, arena, next.from[i], levelName, work));
            }
        }
        return result;
    });
}

Status restoreObjectVars(ScriptRuntime& runtime, std::string_view levelName, ScriptObject& object,
                         Span<const SavedVar> saved) {
    for (const SavedVar& var : saved) {
        // A plain lookup is enough: a name without a symbol cannot be a key in the table, and the
        // saved data adds no new symbols.
        auto id = lookupSymbol(var.name);
        if (!id) continue;
        auto index = object.vars.indexOf(*id);
        if (!index) continue;
        // The runtime's own arena is used because the variable keeps the value beyond this call.
        // An error here leaves the variables before it restored.
        HV_TRY_ASSIGN(ScriptValue value, restoreSavedValue(runtime, runtime.arena, var.value, levelName));
        object.vars.slotAt(*index).value = value;
    }
    return {};
}

void warnSaveDropped(std::string_view listener, std::string_view event, std::string_view handler, Error error) {
    warnDropped("save: ", listener, event, handler, error);
}

void warnPartyRestore(std::string_view listener, std::string_view event, std::string_view handler, Error error) {
    warnDropped("party: ", listener, event, handler, error);
}

namespace {

// A name with '#' can only mean a component here; unlike restoreReference, this does not try the
// full text as an object first.
ScriptObject* listenerObject(ScriptRuntime& runtime, std::string_view name) {
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos) return objectByName(runtime, name);
    ScriptObject* owner = objectByName(runtime, name.substr(0, hash));
    if (owner == nullptr) return nullptr;
    for (ScriptObject* component : owner->components)
        if (component->name == name.substr(hash + 1)) return component;
    return nullptr;
}

}  // namespace

Status restoreListeners(ScriptRuntime& runtime, Span<const SavedListener> listeners, bool party) {
    return withMemoryBoundary([&]() -> Status {
        for (const SavedListener& saved : listeners) {
            // A listener that was not found is passed on as null, and the result alone decides
            // whether it is reported.
            auto result = subscribeHandler(runtime, listenerObject(runtime, saved.listener), saved.event, saved.handler);
            if (result) continue;
            // Subscriptions made before this point stay in place.
            if (result.error() == Error::OutOfMemory) return Error::OutOfMemory;
            if (party) warnPartyRestore(saved.listener, saved.event, saved.handler, result.error());
            else warnSaveDropped(saved.listener, saved.event, saved.handler, result.error());
        }
        return {};
    });
}

}  // namespace halvren::script::runtime
