#pragma once

// The program-wide tables' resets and the one generation caches are built at.

#include <cstdint>

namespace halvren {

// The program-wide tables (rules, tunables, texts, entity table, fonts, game
// folders, perf counters) each register how they empty themselves, so that
// one call brings the whole program back to its start state.
using ProgramStateReset = void (*)();

// Registers a reset; returns true so that it can initialise a namespace-scope
// constant next to the state it resets.
bool registerProgramStateReset(ProgramStateReset reset);

// Runs every registered reset, last registered first, and starts one new
// program generation. For tests and for a restart of the whole start-up.
void resetProgramState();

// The one generation of the program-wide tables: every cache built over them
// (rule caches, row caches) keeps the value it was built at and is rebuilt
// when it moves. One more per resetProgramState() and per advance.
std::uint64_t programGeneration();

// Called by a table that was replaced (rules installed or reset, entity table
// installed); gives the new generation. Inside resetProgramState() the whole
// reset counts as one, and this gives the generation the reset ends at.
std::uint64_t advanceProgramGeneration();

}  // namespace halvren
