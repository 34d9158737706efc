/*
 * Starts a fighter's walk in battle and picks the stance its weapon calls for. startBattleWalk
 * first moves the slot's tile and footprint to the end of the path, then lays a fresh route on the
 * engine record, and last makes the walk the battle's action, so the grid shows the destination
 * while the actor still has the route ahead. setFighterStance reads the same record: while route
 * points are left, busy holds and the stance changes without an idle restart.
 */
#include "battle/controls/battle_walk.h"

#include <cmath>
#include <new>

#include "base/text.h"
#include "classic/object_row_cache.h"
#include "core/hooks/engine_services.h"
#include "core/item_queries.h"
#include "script/runtime/trait_calls.h"
#include "world/state/effects/recorded_effects.h"
#include "world/state/route_reset.h"
#include "world/state/world.h"

namespace halvren::battle {

namespace {

using script::runtime::ScriptObject;

constexpr std::uint8_t kTwoHandedStance = 8;

bool handStance(std::uint8_t stance) { return stance == 0 || stance == 1 || stance == 7 || stance == 8; }

// A blocking animation counts only while it is unfinished, not async and not frozen. Failing that,
// a route point still ahead, a queued order, a pending wait or a turn also makes the actor busy.
bool busy(const world::state::WorldObject& actor) {
    if (actor.anim_blocking != 0 && actor.anim_done == 0 && actor.anim_async == 0 && actor.frozen == 0) return true;
    return actor.walk_route.nextPoint < actor.walk_route.points.size() || !actor.order_queue.empty() ||
           actor.order_wait != 0 || actor.turning != 0;
}

}  // namespace

std::int32_t twoHandedValue(ScriptObject& weapon) {
    static script::runtime::VarNameCache cache;
    const auto* slot = script::runtime::cachedObjectVariable(weapon, cache, "two_handed");
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

void setFighterStance(world::state::World& world, ScriptObject* level, ScriptObject& actor, ScriptObject* weapon) {
    world::state::WorldObject* record = actor.engine;
    if (record == nullptr) return;
    const bool inBattle = level != nullptr && script::runtime::isCombatLevel(level->cls);
    // The tests run from cheap to costly, and the runtime is dereferenced only for a two-handed
    // weapon in battle. Such a weapon that is not shown gives 7, not 8.
    const bool twoHanded =
        inBattle && weapon != nullptr && twoHandedValue(*weapon) != 0 && core::weaponShownFor(*world.runtime, actor, *weapon);
    const std::uint8_t stance = !inBattle ? 0 : twoHanded ? kTwoHandedStance : kBattleStance;
    // A stance outside the hand set, such as kDefendStance (4), survives a weapon change.
    if (!handStance(record->stance)) return;
    const std::uint8_t before = record->stance;
    record->stance = stance;
    // The new stance is already stored here, so a busy actor keeps it and misses only the idle
    // restart.
    if (stance == before || busy(*record)) return;
    record->moved = 1;
    if (auto idle = core::engineServices().startIdleAnim) idle(world, actor);
}

Status startBattleWalk(state::BattleState& battle, world::state::World& world, std::uint16_t index, const PathTile* path,
                       std::size_t count) {
    if (path == nullptr || count < 2 || index >= battle.fighters.size()) return {};
    state::FighterSlot& slot = battle.fighters[index];
    if (slot.object == nullptr) return {};
    ScriptObject& fighter = *slot.object;
    const std::uint32_t n = slot.footprint;
    if (n > 0) {
        // The old square is cleared before the new one is filled because the two can overlap: a
        // footprint of 2 moving one tile right shares a column with its old place. A footprint of
        // 0 skips the grid and moves just the slot's tile.
        state::clearGridSquare(battle.grid, slot.tileX, slot.tileY, n);
        slot.tileX = path[count - 1].x;
        slot.tileY = path[count - 1].y;
        state::fillGridCells(battle.grid, slot.tileX, slot.tileY, n, index);
    } else {
        slot.tileX = path[count - 1].x;
        slot.tileY = path[count - 1].y;
    }
    // Without an engine record there is nothing to route, yet the walk still becomes the action.
    world::state::WorldObject* actor = fighter.engine;
    if (actor == nullptr) {
        battle.action.set(state::BattleActionKind::walk);
        battle.action.walker = index;
        return {};
    }

    world::state::WalkRoute& route = actor->walk_route;
    world::state::clearWalkRoute(route);
    const data::GridMap& grid = world.geometry.grid;
    const float c = std::cos(grid.rotation), s = std::sin(grid.rotation);
    const float half = static_cast<float>(n) * 0.5f;
    try {
        // Tile 0 is the start and gets no point, so 3 tiles give 2 points. Heights and link tags
        // grow with the points to keep the three lists in step.
        for (std::size_t i = 1; i < count; ++i) {
            const float x = (static_cast<float>(path[i].x) + half) * grid.xSize;
            const float y = (static_cast<float>(path[i].y) + half) * grid.ySize;
            route.points.push_back({x * c - y * s + grid.centerX, x * s + y * c + grid.centerY});
            route.heights.push_back(std::nanf(""));
            route.linkTags.push_back({});
        }
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    // The look's speed stays 1 when the service is not set. A look of 1.5 on a level scale of 0.5
    // walks at 0.75.
    float look = 1.0f;
    if (auto speed = core::engineServices().lookWalkSpeed) look = speed(*actor);
    route.walkSpeed = look * (world.level_object != nullptr ? script::runtime::speedScaleValue(*world.level_object) : 1.0f);
    route.pathWalk = 0;
    // The walker plays the actor's own "walk" once it has turned.
    route.walkAnim = "walk";
    actor->anim_blocking = 0;
    actor->turn_target = 0.0f;
    actor->turning = 0;
    actor->turn_first = 1;
    const script::runtime::Point3 at = script::runtime::positionOf(fighter);
    actor->anchor_x = at.x;
    actor->anchor_y = at.y;
    actor->turned = 0;
    battle.action.set(state::BattleActionKind::walk);
    battle.action.walker = index;
    return {};
}

}  // namespace halvren::battle
