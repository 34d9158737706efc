#pragma once

// The script stage of a level start: a new runtime with the engine's natives
// and hooks, then (in project mode) the project's files parsed, joined,
// registered and checked. A file with a fault is left out with a warning.

#include <cstddef>
#include <vector>

#include "base/result.h"
#include "rules/project.h"
#include "world/state/world.h"

namespace halvren::world {

struct LevelStartOptions {
    bool recordedInit = false;  // the runtime records initialisations
};

// Installs the runtime hooks the engine answers, each with the World as
// its context, and the ability-component table beside the schema hook.
Status installLevelHooks(World& world);

// Makes the World's runtime (depths and generation 0), registers the
// natives and installs the hooks; with `sources` given (project mode) runs
// parse, link, registration and checking passes over them. Only
// OutOfMemory fails.
Status runScriptStage(World& world, const std::vector<rules::ProjectSourceFile>* sources,
                      const LevelStartOptions& options);

// How many of the project's files the registry kept.
std::size_t keptProjectFiles(const World& world);

}  // namespace halvren::world
