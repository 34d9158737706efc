#include "world/view/screen_point.h"

#include "world/tick/placement.h"

namespace halvren::world {

state::Vec2 objectScreenPoint(const state::World& world, script::runtime::ScriptObject& object) {
    if (object.engine != nullptr &&
        (object.engine->kind == state::ObjectKind::anim || object.engine->kind == state::ObjectKind::active_anim)) {
        const script::runtime::VarSlot* x = script::runtime::posXSlot(object);
        const script::runtime::VarSlot* y = script::runtime::posYSlot(object);
        return {x != nullptr ? script::runtime::valueAsFloat(x->value) : 0.0f,
                y != nullptr ? script::runtime::valueAsFloat(y->value) : 0.0f};
    }
    return screenPosOf(world, object);
}

}  // namespace halvren::world
