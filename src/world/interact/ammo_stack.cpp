/*
 * Finds or creates the stack that collects one kind of ammunition for a target. findAmmoStack
 * walks the runtime's objects in order and, when none fits, builds a name and starts a new item
 * from the given item's class path. The new object carries the target's name as owner.
 */
#include "world/interact/ammo_stack.h"

#include <string>

#include "base/text.h"
#include "world/objects/object_startup.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

// An owner slot that is absent or holds no string reads as an empty name.
std::string_view ownerOf(ScriptObject& object) {
    const script::runtime::VarSlot* slot = script::runtime::ownerSlot(object);
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

std::int32_t intOf(const script::runtime::VarSlot* slot) {
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

}  // namespace

Result<ScriptObject*> findAmmoStack(state::World& world, ScriptObject& target, ScriptObject& item) {
    const std::int32_t classicId = script::runtime::classicIdValue(item);
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        // An object with a host is passed over, so a match stands on its own.
        if (object.engine == nullptr || object.host != nullptr) continue;
        const state::WorldObject& record = *object.engine;
        if (record.kind != state::ObjectKind::item && record.kind != state::ObjectKind::weapon) continue;
        if (record.disabled != 0 || intOf(script::runtime::kindSlot(object)) != kAmmoItemKind) continue;
        if (script::runtime::classicIdValue(object) != classicId) continue;
        if (text::equalsNoCase(ownerOf(object), target.name)) return &object;
    }
    const std::string name = text::cat(target.name, "_am_", classicId);
    // At most 95 characters fit, as one byte is kept for the terminating zero. Target "hero" and
    // id 12 give "hero_am_12", 10 characters.
    if (name.size() >= kAmmoStackNameBytes) return static_cast<ScriptObject*>(nullptr);
    const std::string_view classPath = item.cls != nullptr ? item.cls->sourcePath : std::string_view();
    if (classPath.empty()) return static_cast<ScriptObject*>(nullptr);
    return initItemClass(world, name, classPath, target.name, 0, false, state::ObjectKind::item);
}

}  // namespace halvren::world
