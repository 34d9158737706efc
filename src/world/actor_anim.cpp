/*
 * Appends animation requests, route resets and idle starts to separate lists on the World, in call
 * order, and leaves the actor unchanged.
 */
#include "world/actor_anim.h"

#include <string>

namespace halvren::world {

void playActorAnim(state::World& world, script::runtime::ScriptObject& actor, std::string_view animation, std::int32_t loop,
                   std::int32_t blocking) {
    // Both names are copied into owned strings, so the entry outlives the caller's view.
    world.recordedAnims.push_back({std::string(actor.name), std::string(animation), loop, blocking});
}

void resetActorRoute(state::World& world, script::runtime::ScriptObject& actor) {
    world.recordedRouteResets.push_back({std::string(actor.name)});
}

void startIdleAnim(state::World& world, script::runtime::ScriptObject& actor) {
    world.recordedIdleStarts.push_back({std::string(actor.name)});
}

}  // namespace halvren::world
