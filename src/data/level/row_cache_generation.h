#pragma once

namespace halvren::data {

// Starts a new generation of the rule-row caches: every cache built for an
// older one is rebuilt on its next use. The row caches share the program
// generation (base/program_state.h) with the rules, so one counter and one
// reset serve both.
void nextRowCacheGeneration();

}  // namespace halvren::data
