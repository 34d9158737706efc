#pragma once

// Plays an actor's animation.

#include <cstdint>
#include <string_view>

#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// Recorded in the World until actors play animations.
void playActorAnim(state::World& world, script::runtime::ScriptObject& actor, std::string_view animation, std::int32_t loop,
                   std::int32_t blocking);

// Stops the actor's walk. Recorded in the World until actors walk.
void resetActorRoute(state::World& world, script::runtime::ScriptObject& actor);

// Starts the actor's idle animation. Recorded in the World until actors play animations.
void startIdleAnim(state::World& world, script::runtime::ScriptObject& actor);

}  // namespace halvren::world
