#pragma once

// The script stage of a level start: a new runtime with the engine's natives
// and hooks, then (in project mode) the project's files parsed, joined,
// registered and checked. A file with a fault is left out with a warning.

#include <cstddef>
#include <vector>

#include "base/result.h"
#include "core/hooks/source_name.h"
#include "rules/project.h"
#include "world/state/world.h"

namespace halvren::world {

struct LevelStartOptions {
    bool recordedInit = false;  // the runtime records initialisations
};

// Makes the World's runtime (depths and generation 0), registers the
// natives and installs the six hooks (`classicSources`, kept by the caller,
// answers source texts); with `sources` given (project mode) parses, joins,
// registers and checks them, then sets the World's block-instantiation hook
// and finds the hero blocks of the campaign's party (its first party_max
// names that have one). Without a project that slot stays empty. Only
// OutOfMemory fails.
Status runScriptStage(state::World& world, const std::vector<rules::ProjectSourceFile>* sources,
                      const LevelStartOptions& options, core::SourceNameContext& classicSources);

// How many of the project's files the registry kept.
std::size_t keptProjectFiles(const state::World& world);

}  // namespace halvren::world
