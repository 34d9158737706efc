#pragma once

#include <cstdint>

namespace halvren {

// The program-wide tables (rules, tunables, texts, entity table, fonts, game
// folders, perf counters) each register how they empty themselves, so that
// one call brings the whole program back to its start state.
using ProgramStateReset = void (*)();

// Registers a reset; returns true so that it can initialise a namespace-scope
// constant next to the state it resets.
bool registerProgramStateReset(ProgramStateReset reset);

// Runs every registered reset, last registered first, and starts a new
// program generation. For tests and for a restart of the whole start-up.
void resetProgramState();

// One more per resetProgramState().
std::uint64_t programGeneration();

}  // namespace halvren
