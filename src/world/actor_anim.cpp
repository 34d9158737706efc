#include "world/actor_anim.h"

#include "base/text.h"

namespace halvren::world {

void playActorAnim(state::World& world, script::runtime::ScriptObject& actor, std::string_view animation, std::int32_t first,
                   std::int32_t second) {
    world.recordedActions.push_back(text::cat("anim ", actor.name, " ", animation, " ", first, " ", second));
}

}  // namespace halvren::world
