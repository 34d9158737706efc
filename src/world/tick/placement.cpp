/*
 * Puts actors on a level's floor by turning a background point and a floor height into a world
 * position. Placement at an area's point or a given point runs stopActor and then standAt, which
 * picks the walk map, converts the point and writes position, angle and the placed flag.
 * placePartyInView takes only actors whose placed flag is still 0, so it covers those that no
 * other placement has reached. The layer chosen is kept in second_walk_grid, which
 * placeActorAtPoint reads back to stay on the same map.
 */
#include "world/tick/placement.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "core/abilities/fighter_setup.h"
#include "script/value.h"
#include "world/tick/actor_anim.h"
#include "world/tick/actor_orders.h"
#include "world/tick/area_outline.h"
#include "script/runtime/runtime.h"

namespace halvren::world {

namespace {

using script::runtime::ScriptObject;

// A cell is 8 background units wide, so 20.0 gives 2.5 and then cell 2. Rounding down rather than
// toward zero sends -1.0 to cell -1, which the caller refuses, instead of cell 0. The clamp keeps
// huge coordinates in a range that converts cleanly.
std::int64_t cellOf(float coordinate) {
    return script::floatAsInt64(std::clamp(std::floor(coordinate * 0.125f), -1e9f, 1e9f));
}

// What every placement does first: no orders, no wait, no turn, no walk,
// and a blocking animation counted as finished.
void stopActor(state::World& world, ScriptObject& actor, state::WorldObject& record) {
    record.order_queue.clear();
    record.order_wait = 0;
    record.turning = 0;
    resetActorRoute(world, actor);
    if (record.anim_blocking != 0) record.anim_done = 1;
}

// The asked layer is recorded even when the level has no second walk map; backgroundToWorld then
// takes the height from the first one.
void standAt(state::World& world, ScriptObject& actor, state::WorldObject& record, bool secondLayer, float x, float y,
             float angle) {
    record.second_walk_grid = secondLayer ? 1 : 0;
    const state::Vec3 at = backgroundToWorld(world, secondLayer, x, y);
    script::runtime::setPosition(actor, {at.x, at.y, at.z});
    setAngleValue(actor, angle);
    // From here on placePartyInView passes this actor over.
    record.placed = 1;
}

}  // namespace

state::Vec2 screenPosOf(const state::World& world, ScriptObject& object) {
    const script::runtime::Point3 at = script::runtime::positionOf(object);
    return state::projectToBackground(world.projection, {at.x, at.y, at.z});
}

float walkHeightAt(const data::WalkMap& map, float x, float y) {
    const std::int64_t cx = cellOf(x), cy = cellOf(y);
    // This has to come before the casts below, since a negative cell would turn into a huge
    // unsigned index.
    if (cx < 0 || cy < 0 || cx >= map.width || cy >= map.height) return 0.0f;
    // Cells are stored row by row: in a map 100 wide, cell (3, 2) has index 203. The next line
    // also covers a cell list shorter than width times height.
    const std::size_t index = static_cast<std::size_t>(cy) * map.width + static_cast<std::size_t>(cx);
    if (index >= map.cells.size()) return 0.0f;
    // A stored 0xFFFF reads as -1 here, not 65535, so floors can lie below zero.
    return static_cast<float>(static_cast<std::int16_t>(map.cells[index].value));
}

state::Vec3 walkCellToWorld(const state::World& world, const data::WalkMap& map, float x, float y) {
    return state::backgroundToWorldAt(world.projection, x, y, walkHeightAt(map, x, y));
}

state::Vec3 backgroundToWorld(const state::World& world, bool secondLayer, float x, float y) {
    const data::WalkMap& map =
        secondLayer && world.geometry.walkMap2.present ? world.geometry.walkMap2 : world.geometry.walkMap;
    if (map.present) return walkCellToWorld(world, map, x, y);
    return state::backgroundToWorldAt(world.projection, x, y, 0.0f);
}

// The returned name is a view of the entry's own text, so the result must not be kept longer than
// the entries.
FoundNamedEntry findNamedEntry(const std::vector<data::ScriptletPoint>& entries, std::string_view name) {
    for (const data::ScriptletPoint& entry : entries)
        if (text::equalsNoCase(entry.name, name)) return {{entry.name, entry.x, entry.y, entry.angle}, true};
    return {};
}

void placeActorAtNamedPoint(state::World& world, ScriptObject& actor, std::string_view area, std::int64_t index,
                            std::int32_t mode) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return;
    stopActor(world, actor, *record);
    record->turn_target = 0.0f;
    const data::LevelArea* outline = findAreaOutline(world.geometry.areas, area);
    // An unknown area or an index outside its points leaves the actor where it stood and its
    // placed flag unchanged, though its orders and route are already gone.
    if (outline == nullptr || index < 0 || static_cast<std::uint64_t>(index) >= outline->points.size()) return;
    const auto& point = outline->points[static_cast<std::size_t>(index)];
    standAt(world, actor, *record, mode == 1, point[0], point[1], point[2]);
}

void placeActorsAtNamedPoints(state::World& world, std::string_view area, std::int32_t mode) {
    const data::LevelArea* outline = findAreaOutline(world.geometry.areas, area);
    if (outline == nullptr) return;
    const std::vector<ScriptObject*> heroes = core::partyHeroes(world);
    for (std::size_t i = 0; i < heroes.size(); ++i) {
        ScriptObject& hero = *heroes[i];
        if (hero.active == 0 || hero.engine == nullptr) continue;
        stopActor(world, hero, *hero.engine);
        // The fallback for heroes beyond the points: with 3 points, the hero at i = 4 stands on
        // the control point but faces the angle of the first point, or 0 when the area has no
        // points at all.
        float x = outline->controlPoint[0], y = outline->controlPoint[1];
        float angle = outline->points.empty() ? 0.0f : outline->points[0][2];
        if (i < outline->points.size()) {
            x = outline->points[i][0];
            y = outline->points[i][1];
            angle = outline->points[i][2];
        }
        standAt(world, hero, *hero.engine, mode == 1, x, y, angle);
    }
}

void placeActorAtPoint(state::World& world, ScriptObject& actor, const NamedPoint& point) {
    state::WorldObject* record = actor.engine;
    if (record == nullptr) return;
    stopActor(world, actor, *record);
    // Passing the current layer leaves it unchanged, so a caller that wants the other map must set
    // second_walk_grid before this call, as the PLACE command does.
    standAt(world, actor, *record, record->second_walk_grid != 0, point.x, point.y, point.angle);
}

void placePartyInView(state::World& world, float x, float y) {
    if (!world.runtime) return;
    std::uint32_t k = 0;
    for (const auto& held : world.runtime->objects) {
        ScriptObject* object = held.get();
        if (object == nullptr || object->active == 0 || object->engine == nullptr) continue;
        state::WorldObject& record = *object->engine;
        if (record.kind != state::ObjectKind::actor || record.placed != 0) continue;
        // k grows only for actors really placed, so the line has no gaps. With the view at (100,
        // 50) the first stands at (380, 350) and the second at (420, 360). The height is a fixed 0
        // and no walk map is read.
        const float vx = x + 280.0f + 40.0f * static_cast<float>(k);
        const float vy = y + 300.0f + 10.0f * static_cast<float>(k);
        const state::Vec3 at = state::backgroundToWorldAt(world.projection, vx, vy, 0.0f);
        script::runtime::setPosition(*object, {at.x, at.y, at.z});
        setAngleValue(*object, 0.8f);
        record.placed = 1;
        ++k;
    }
}

void resetActiveAnimStates(state::World& world) {
    if (!world.runtime) return;
    for (const auto& held : world.runtime->objects) {
        ScriptObject* object = held.get();
        if (object == nullptr || object->engine == nullptr || object->engine->kind != state::ObjectKind::active_anim)
            continue;
        setActorStateForMode(*object, 0);
    }
}

// An object without an angle slot is left unchanged.
void setAngleValue(ScriptObject& object, float angle) {
    if (script::runtime::VarSlot* slot = script::runtime::angleSlot(object)) script::runtime::setFloatByKind(*slot, angle);
}

}  // namespace halvren::world
