#pragma once

// An actor's order queue, its idle test and its walk along an area outline.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/level/model.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::battle::state {
struct BattleState;
}

namespace halvren::world {

// OutOfMemory when the queue cannot grow.
Status appendActorOrder(std::vector<state::ActorOrder>& queue, state::ActorOrder order);
Status pushActorOrderFront(std::vector<state::ActorOrder>& queue, state::ActorOrder order);

// Runs the actor's queued orders until one ends the pass, the actor walks or
// a blocking animation plays; then its idle when it has nothing left to do.
// Errors: a failed call or walk order's (the orders behind it stay), OutOfMemory.
Status runActorOrders(state::World& world, script::runtime::ScriptObject& actor);

// Moves the actor by the root motion of its animation, to where the
// animation left its body; nothing without its model and clip.
void justify(state::World& world, script::runtime::ScriptObject& actor);
void justifyOnModel(const state::World& world, script::runtime::ScriptObject& actor, const data::Model& model);

// The `state` variable for a scriptlet mode: states 1 and 2 become 3 unless
// the mode is 2, states 0 and 3 become 1 unless it is 1.
void setActorStateForMode(script::runtime::ScriptObject& actor, std::int32_t mode);

// Makes the slot's fighter the World's focused one, queues the hero-select
// sound when asked, and plays its fight look unless it defends or walks.
void focusFighter(battle::state::BattleState& battle, state::World& world, std::uint16_t index, bool sound);

// Appends the order, then runs the queue; an append failure is returned
// without running.
Status tickActorOrders(state::World& world, script::runtime::ScriptObject& actor, state::ActorOrder order);

// Its queued orders and order wait dropped, its route ended, and a walk in
// progress asked to stop: what StopActor does, and the console to a carrier
// whose rider it frees.
void dropActorOrders(state::World& world, script::runtime::ScriptObject& actor);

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
