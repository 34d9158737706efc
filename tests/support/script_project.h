#pragma once

#include <cstddef>
#include <string>

#include "support/temp_dir.h"

namespace halvren::testing {

// A small project of several script files under src/: three that parse, and
// four with a fault each (see the file texts for the lines). A copy in
// src/assets/ and a non-script file are not scripts of the project.
void writeSampleScriptProject(const TempDir& dir);

// Module chain: traits T0 … T<traits-1>, each on the one before and, with
// `members`, with a default body M<i>(), and components C0 … that inject the
// top trait.
std::string traitChainText(int traits, int components, bool members);
// src/chain.hvs; 1,000 traits with 200 components make about 40 KB.
void writeTraitChainProject(const TempDir& dir, int traits, int components);

// A legal script of at least `bytes` bytes, of module units that mix code
// (functions, loops, calls, literals) with declarations (components, data
// blocks, scenes), the way a big project's scripts are written.
// A component, a fighter of that component (with `archetype` when not empty)
// and a scene, closing module `unit<n>`.
void appendGuardedFighterUnit(std::string& text, const std::string& n, const std::string& archetype);
std::string bigScriptText(std::size_t bytes);

// A legal script of `blocks` small data blocks (fighters, weapons, actions,
// levels in turn) in modules of 1,000, each field of which becomes a row.
std::string bigBlockScriptText(int blocks);

}  // namespace halvren::testing
