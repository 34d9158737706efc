#include "world/levels/level_runtime.h"

#include "classic/classic_compiler.h"
#include "core/hooks/runtime_hooks.h"
#include "core/natives/natives.h"
#include "world/objects/block_objects.h"

namespace halvren::world {

Status installLevelRuntime(state::World& world, core::SourceNameContext& sources) {
    core::installRuntimeHooks(world, sources);
    HV_TRY(core::registerNatives(*world.runtime, &world));
    // The compiler keeps nothing of its own: one serves every World.
    static classic::ClassicFunctionCompiler compiler;
    world.runtime->classicCompiler = &compiler;
    world.block_hook = &instantiateBlockHook;
    return {};
}

}  // namespace halvren::world
