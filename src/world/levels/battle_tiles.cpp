/*
 * Sets fighters walking straight to a tile and makes new objects during a fight. A walk is a route
 * of one point, stored in the fighter's record with its speed and animation; nothing here advances
 * it. Creation has two layers: one makes the object under a numbered name, the other runs its
 * start scripts and then places it. Both keep "nothing made", a null pointer with success, apart
 * from errors.
 */
#include "world/levels/battle_tiles.h"

#include <limits>
#include <new>
#include <string>

#include "battle/turns/numbered_name.h"
#include "battle/controls/tile_placement.h"
#include "classic/class_loading.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/objects/object_startup.h"
#include "world/state/effects/recorded_effects.h"
#include "world/tick/walk_route.h"
#include "world/objects/world_objects.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;
using script::runtime::ScriptRuntime;

Status callFunction(ScriptRuntime& runtime, ScriptObject& object, std::string_view name) {
    HV_TRY(script::runtime::callObjectFunction(runtime, object, name, nullptr, 0));
    return {};
}

// The cache belongs to one method name, so a new hook needs a cache of its own.
Status callTrait(ScriptRuntime& runtime, ScriptObject& object, script::runtime::TraitHookCache& cache, std::string_view method) {
    ScriptObject* hosts[] = {&object};
    HV_TRY(script::runtime::callTraitMethod(runtime, hosts, 1, script::runtime::hookMethod(cache, method), nullptr, 0));
    return {};
}

}  // namespace

void walkFighterToTile(state::World& world, const battle::state::FighterSlot& slot, std::int32_t x, std::int32_t y) {
    if (slot.object == nullptr || slot.object->engine == nullptr || !world.geometry.grid.present) return;
    ScriptObject& fighter = *slot.object;
    state::WorldObject& record = *fighter.engine;
    // Half the footprint leads from the tile's corner to the footprint's centre: at tile (4, 7) a
    // footprint of 1 aims at (4.5, 7.5), one of 2 at (5, 8).
    const float half = static_cast<float>(slot.footprint) / 2.0f;
    const auto goal = battle::tilePoint(world, static_cast<float>(x) + half, static_cast<float>(y) + half);
    if (!goal) return;
    battle::moveToTileCentre(world, slot);
    record.placed = 1;
    state::WalkRoute& route = record.walk_route;
    clearRouteForWalk(route);
    // The three lists run in parallel, one entry per point. If a push fails they would differ in
    // length, so the route is emptied again and the fighter gets neither speed nor animation.
    try {
        route.points.push_back({goal->x, goal->y});
        route.heights.push_back(std::numeric_limits<float>::quiet_NaN());
        route.linkTags.push_back({});
    } catch (const std::bad_alloc&) {
        clearRouteForWalk(route);
        return;
    }
    const float levelScale = world.level_object != nullptr ? script::runtime::speedScaleValue(*world.level_object) : 1.0f;
    route.walkSpeed = lookWalkSpeed(record) * levelScale;
    playActorAnim(world, fighter, resolveAnimName(record, "walk"), 1, 0);
}

Result<ScriptObject*> makeBattleObject(state::World& world, std::string_view prefix, std::string_view archetype,
                                       const state::WorldObject& record) {
    // Raised before anything can fail and not lowered again, so a failed creation leaves a gap in
    // the numbers.
    ++world.spawn_counter;
    HV_TRY_ASSIGN(const std::string name, battle::numberedName(prefix, static_cast<std::uint32_t>(world.spawn_counter)));
    if (world.block_hook != nullptr) return instantiateArchetype(world, name, archetype, record);
    ScriptRuntime& runtime = *world.runtime;
    auto loaded = classic::loadClass(runtime, archetype);
    if (!loaded) {
        // Apart from exhausted memory, a class that does not load counts as nothing made, and the
        // fight can go on without the object.
        if (loaded.error() == Error::OutOfMemory) return Error::OutOfMemory;
        return static_cast<ScriptObject*>(nullptr);
    }
    if (*loaded == nullptr) return static_cast<ScriptObject*>(nullptr);
    // The caller's record is a template: the kind and the class-file mark go into a copy. When a
    // save is restored, disableForeignObjects passes over objects with that mark.
    state::WorldObject start = record;
    classic::setKindFromPath(start, classic::classPathExtension(archetype));
    start.from_class_file = 1;
    return createObject(world, name, *loaded, start);
}

Result<ScriptObject*> battleSpawnHooks(state::World& world, std::string_view prefix, std::string_view archetype,
                                       const state::WorldObject& record, script::runtime::Point3 point) {
    // Copied: the start calls run scripts, and the texts may live in rows or objects.
    const std::string kept(archetype);
    HV_TRY_ASSIGN(ScriptObject * made, makeBattleObject(world, prefix, kept, record));
    if (made == nullptr) return made;
    ScriptRuntime& runtime = *world.runtime;
    static script::runtime::TraitHookCache onCreate, onStart;
    // An error in one of the start calls returns at once; the object exists by then, but has not
    // been moved to the point.
    HV_TRY(callFunction(runtime, *made, "init"));
    HV_TRY(callTrait(runtime, *made, onCreate, "Object.OnCreate"));
    HV_TRY(callFunction(runtime, *made, "post_init"));
    HV_TRY(callTrait(runtime, *made, onStart, "Actor.OnStart"));
    // Set after the start calls, so the given point wins over a position the scripts chose.
    script::runtime::setPosition(*made, point);
    if (made->engine != nullptr) made->engine->placed = 1;
    startIdleAnim(world, *made);
    return made;
}

}  // namespace halvren::world
