// A World owns its script runtime, so it is made and freed on the runtime's floor.
#include "world/state/world.h"

#include "battle/state/battle_state.h"
#include "script/runtime/runtime.h"

namespace halvren::world {

World::World() : runtime(std::make_unique<script::ScriptRuntime>()) {}
World::~World() = default;

}  // namespace halvren::world
