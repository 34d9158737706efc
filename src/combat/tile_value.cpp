/*
 * Gives scripts a tile as a two-item list without a new allocation for each battle tile. The first
 * request inside the battle grid fills one block with the pairs of all its tiles and keeps it in
 * tile_lists; later requests point into that block. Other coordinates get a pair of their own.
 */
#include "combat/tile_value.h"

#include <new>

#include "battle/state/battle_state.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::combat {

namespace {

// Returns raw arena memory; callers construct each value in place.
script::ScriptValue* newValues(world::state::World& world, std::size_t count) {
    return static_cast<script::ScriptValue*>(
        world.runtime->arena.allocate(sizeof(script::ScriptValue) * count, alignof(script::ScriptValue)));
}

}  // namespace

Result<script::ScriptValue> tileValue(world::state::World& world, std::int32_t x, std::int32_t y) {
    try {
        battle::state::BattleState* battle = world.inBattle ? world.battle.get() : nullptr;
        if (battle != nullptr && x >= 0 && y >= 0 && std::uint32_t(x) < battle->grid.width &&
            std::uint32_t(y) < battle->grid.height) {
            const std::size_t width = battle->grid.width;
            if (battle->tile_lists == nullptr) {
                const std::size_t tiles = width * battle->grid.height;
                script::ScriptValue* items = newValues(world, tiles * 2);
                // Pairs lie row by row: with width 10, i = 23 gives x 3 and y 2 at items 46 and
                // 47, where the return below looks for them.
                for (std::size_t i = 0; i < tiles; ++i) {
                    new (items + 2 * i) script::ScriptValue(script::ScriptValue::ofInt(static_cast<std::int32_t>(i % width)));
                    new (items + 2 * i + 1) script::ScriptValue(script::ScriptValue::ofInt(static_cast<std::int32_t>(i / width)));
                }
                // Set after the fill, so a failed allocation leaves it null and the next call
                // tries again.
                battle->tile_lists = items;
            }
            return script::ScriptValue::ofList(battle->tile_lists + 2 * (std::size_t(y) * width + std::size_t(x)), 2);
        }
        script::ScriptValue* items = newValues(world, 2);
        new (items) script::ScriptValue(script::ScriptValue::ofInt(x));
        new (items + 1) script::ScriptValue(script::ScriptValue::ofInt(y));
        return script::ScriptValue::ofList(items, 2);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
}

}  // namespace halvren::combat
