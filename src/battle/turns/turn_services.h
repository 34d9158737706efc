#pragma once

// What the turn flow asks of the world above it: actor idleness and
// orders, tile walks, dialogues, the enlistment, side roles and objects made
// during a fight. The world installs the entries at start-up.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "world/state/actor_order.h"

namespace halvren::world::state {
struct World;
struct WorldObject;
}

namespace halvren::battle {

struct TurnServices {
    bool (*isActorIdle)(const world::state::WorldObject& actor) = nullptr;
    void (*walkFighterToTile)(world::state::World& world, const state::FighterSlot& slot, std::int32_t x,
                              std::int32_t y) = nullptr;
    Status (*appendActorOrder)(std::vector<world::state::ActorOrder>& queue, world::state::ActorOrder order) = nullptr;
    Status (*startDialog)(world::state::World& world, std::string_view name, std::string_view file) = nullptr;
    // True when it added a fighter.
    Result<bool> (*enlistFighters)(state::BattleState& battle, world::state::World& world) = nullptr;
    Status (*refreshSideRoles)(world::state::World& world, const state::BattleState* battle) = nullptr;
    // An object of an archetype named prefix + the next spawn count; none when nothing is made.
    Result<script::runtime::ScriptObject*> (*makeBattleObject)(world::state::World& world, std::string_view prefix,
                                                               std::string_view archetype,
                                                               const world::state::WorldObject& record) = nullptr;
    // The hero becomes the battle's current fighter, unless it may not.
    void (*selectBattleFighter)(state::BattleState& battle, world::state::World& world,
                                script::runtime::ScriptObject& hero) = nullptr;
};

TurnServices& turnServices();

}  // namespace halvren::battle
