/*
 * Connects a world to its script runtime, which must already exist; if registering the natives
 * fails, the block hook is not set.
 */
#include "world/level_runtime.h"

#include "core/hooks/runtime_hooks.h"
#include "core/natives/natives.h"
#include "world/block_objects.h"

namespace halvren::world {

Status installLevelRuntime(state::World& world, core::SourceNameContext& sources) {
    core::installRuntimeHooks(world, sources);
    HV_TRY(core::registerNatives(*world.runtime, &world));
    world.instantiateBlock = &instantiateBlockHook;
    return {};
}

}  // namespace halvren::world
