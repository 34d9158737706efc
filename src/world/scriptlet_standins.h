/*
 * Declares the calls that queue an actor's orders, set actors down and search the level's named
 * places. A lookup result feeds placement: findNamedEntry yields a NamedPoint that
 * placeActorAtPoint takes once `found` is checked. Orders added by tickActorOrders stay on the
 * actor's record, where isActorIdle sees them.
 */
#pragma once

// Stand-ins for the actor order, placement and lookup services until they come.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/level/level_geometry.h"
#include "data/level/scriptlet_file.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

Status appendActorOrder(std::vector<state::ActorOrder>& queue, state::ActorOrder order);
// Recorded in the World until orders run; the orders stay queued.
Status runActorOrders(state::World& world, script::runtime::ScriptObject& actor);
Status tickActorOrders(state::World& world, script::runtime::ScriptObject& actor, state::ActorOrder order);
bool isActorIdle(const state::WorldObject& actor);
Status putActorOnPath(state::World& world, script::runtime::ScriptObject& actor, std::string_view area, float height,
                      std::int64_t start);

// Only the first two numbers of each point are read; the third serves placement as an angle. No
// points means outside.
bool pointInPolygon(std::span<const std::array<float, 3>> points, float x, float y);
const data::LevelArea* findAreaOutline(const std::vector<data::LevelArea>& areas, std::string_view name);

// The name is a view, so its text must outlive the point.
struct NamedPoint {
    std::string_view name;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
};
// When `found` is false the entry is all defaults, which would otherwise read as a real point at
// (0, 0).
struct FoundNamedEntry {
    NamedPoint entry;
    bool found = false;
};
FoundNamedEntry findNamedEntry(const std::vector<data::ScriptletPoint>& entries, std::string_view name);
void placeActorsAtNamedPoints(state::World& world, std::string_view area, std::int32_t mode);
void placeActorAtPoint(state::World& world, script::runtime::ScriptObject& actor, const NamedPoint& point);
void setAngleValue(script::runtime::ScriptObject& object, float angle);

// `skipped` is left out of the search by address; null skips no object.
script::runtime::ScriptObject* findItemOfOwner(const std::vector<std::unique_ptr<script::runtime::ScriptObject>>& objects,
                                               std::string_view owner, std::int32_t classicId,
                                               const script::runtime::ScriptObject* skipped);
float parseNumberPrefix(std::string_view text);

// Recorded in the World until actors walk.
void resetActorRoute(state::World& world, script::runtime::ScriptObject& actor);

}  // namespace halvren::world
