#pragma once

// Registers a level's parsed scripts in its World.

#include <vector>

#include "base/result.h"
#include "script/arena.h"
#include "script/script_file.h"

namespace halvren::world {

namespace state {
struct World;
}

// Adds the parsed files to the World's registry one by one, the foundation
// file first. A file that fails is dropped with a warning and its diagnostic
// kept as the World's last script fault; only OutOfMemory fails.
Status registerLevelScripts(state::World& world, script::Arena& arena, const std::vector<script::ScriptFile>& files);

}  // namespace halvren::world
