#pragma once

// An actor's order queue, its idle test and its walk along an area outline.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// OutOfMemory when the queue cannot grow.
Status appendActorOrder(std::vector<state::ActorOrder>& queue, state::ActorOrder order);
Status pushActorOrderFront(std::vector<state::ActorOrder>& queue, state::ActorOrder order);

// Runs the actor's queued orders. Recorded in the World until orders run;
// the orders stay queued.
Status runActorOrders(state::World& world, script::runtime::ScriptObject& actor);

// Appends the order, then runs the queue; an append failure is returned
// without running.
Status tickActorOrders(state::World& world, script::runtime::ScriptObject& actor, state::ActorOrder order);

// Idle unless a blocking animation must finish, route points are left,
// orders are queued, an order wait counts down or the actor turns.
bool isActorIdle(const state::WorldObject& actor);

// The look's walk speed: in project mode the first of its named speeds
// called "walk" (1.0 without one), else its speed of the classic walk state.
float lookWalkSpeed(const state::WorldObject& actor);
// The same for any animation name: with Vardun's data the speed of its
// classic id; 1.0 for a name without a speed.
float lookWalkSpeed(const state::WorldObject& actor, std::string_view animation);

// Stands the actor on the area outline's point `start` (clamped to the
// outline) at the height, and lets it walk the points after it. An unknown
// or empty outline changes nothing.
Status putActorOnPath(state::World& world, script::runtime::ScriptObject& actor, std::string_view area, float height,
                      std::int64_t start);

}  // namespace halvren::world
