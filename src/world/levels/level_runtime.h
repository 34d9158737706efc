#pragma once

// The level start's set-up of a new World's runtime.

#include "base/result.h"
#include "core/hooks/source_name.h"
#include "world/state/world.h"

namespace halvren::world {

// Registers the natives with the World as their context, installs the six
// runtime hooks (`sources`, kept by the caller, answers source texts), the
// ability table and the block-instantiation hook. Error OutOfMemory.
Status installLevelRuntime(state::World& world, core::SourceNameContext& sources);

}  // namespace halvren::world
