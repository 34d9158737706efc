/*
 * Decides where on the screen an object's sounds and texts belong, by the kind in its engine
 * record. objectScreenPoint may answer that there is no point, and objectAnchorPoint then falls
 * back to the projected position, so it gives a point for any object.
 */
#include "world/view/screen_point.h"

#include "core/item_queries.h"
#include "world/tick/placement.h"

namespace halvren::world {

namespace {

std::int32_t intOf(const script::runtime::VarSlot* slot) {
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

}  // namespace

ObjectPoint objectScreenPoint(const state::World& world, script::runtime::ScriptObject& object) {
    const state::WorldObject* record = object.engine;
    if (record == nullptr) return {};
    switch (record->kind) {
    case state::ObjectKind::actor: return {screenPosOf(world, object), true};
    case state::ObjectKind::item:
    case state::ObjectKind::weapon:
        // The ground test without the classic id's.
        if (object.active == 0 || record->disabled != 0 || core::placeValue(object) != 0 ||
            script::runtime::meshmorphName(object).empty())
            return {};
        return {screenPosOf(world, object), true};
    case state::ObjectKind::anim:
    case state::ObjectKind::active_anim:
        // Taken as they are, without projection; a missing variable counts as 0.
        return {{static_cast<float>(intOf(script::runtime::posXSlot(object))),
                 static_cast<float>(intOf(script::runtime::posYSlot(object)))},
                true};
    default: return {};
    }
}

state::Vec2 objectAnchorPoint(const state::World& world, script::runtime::ScriptObject& object) {
    const ObjectPoint at = objectScreenPoint(world, object);
    // The flag decides, not the coordinates, since (0, 0) is also a real point.
    return at.found ? at.point : screenPosOf(world, object);
}

}  // namespace halvren::world
