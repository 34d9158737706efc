/*
 * Finds what an owner holds at a place by searching the script objects themselves; no separate
 * list of held items is consulted.
 */
#include "ui/held_items.h"

#include "base/text.h"
#include "script/runtime/trait_calls.h"
#include "world/state/world.h"

namespace halvren::ui {

script::runtime::ScriptObject* findItemAt(script::runtime::ScriptRuntime& runtime, script::runtime::ScriptObject& owner, std::int32_t place) {
    for (const auto& object : runtime.objects) {
        const world::state::WorldObject* record = object->engine;
        // Objects without an engine record are skipped before their kind is read.
        if (record == nullptr || (record->kind != world::state::ObjectKind::item && record->kind != world::state::ObjectKind::weapon))
            continue;
        const script::runtime::VarSlot* ownerVar = script::runtime::ownerSlot(*object);
        if (ownerVar == nullptr || ownerVar->value.kind != script::ValueKind::string ||
            !text::equalsNoCase(ownerVar->value.payload.s, owner.name))
            continue;
        const script::runtime::VarSlot* placeVar = script::runtime::placeSlot(*object);
        // An object without a place variable never matches, not even for place 0.
        if (placeVar != nullptr && script::valueAsInt(placeVar->value) == place) return object.get();
    }
    return nullptr;
}

}  // namespace halvren::ui
