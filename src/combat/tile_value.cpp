#include "combat/tile_value.h"

#include <new>

#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::combat {

Result<script::ScriptValue> tileValue(world::state::World& world, std::int32_t x, std::int32_t y) {
    auto* items = static_cast<script::ScriptValue*>(world.runtime->arena.allocate(sizeof(script::ScriptValue) * 2,
                                                                                  alignof(script::ScriptValue)));
    new (items) script::ScriptValue(script::ScriptValue::ofInt(x));
    new (items + 1) script::ScriptValue(script::ScriptValue::ofInt(y));
    return script::ScriptValue::ofList(items, 2);
}

}  // namespace halvren::combat
