/*
 * Creates each World with its own script runtime already in place.
 */
#include "world/state/world.h"

#include "script/runtime.h"

namespace halvren::world {

World::World() : runtime(std::make_unique<script::ScriptRuntime>()) {}
// Defaulted here because deleting the runtime needs its complete type.
World::~World() = default;

}  // namespace halvren::world
