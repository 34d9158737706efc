#pragma once

// The generation of the row caches and the hook that advances it.

namespace halvren::data {

// Starts a new generation of the rule-row caches: every cache built for an
// older one is rebuilt on its next use. The row caches share the program
// generation (base/program_state.h) with the rules, so one counter and one
// reset serve both; the object row caches, which live higher up, then park
// their arena and warm up through the hook below.
void nextRowCacheGeneration();

// The object row caches' own start of a generation, run by every
// nextRowCacheGeneration once the program generation has moved; null until
// those caches install it.
using RowCacheGenerationHook = void (*)();
void installRowCacheGenerationHook(RowCacheGenerationHook hook);
RowCacheGenerationHook rowCacheGenerationHook();

}  // namespace halvren::data
