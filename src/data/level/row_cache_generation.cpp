/*
 * Moves the program generation first and then calls the one installed hook, if there is one, so
 * the hook already runs in the new generation; installing another replaces it.
 */
#include "data/level/row_cache_generation.h"

#include "base/program_state.h"

namespace halvren::data {

namespace {

RowCacheGenerationHook& generationHook() {
    static RowCacheGenerationHook hook = nullptr;
    return hook;
}

}  // namespace

void nextRowCacheGeneration() {
    advanceProgramGeneration();
    if (RowCacheGenerationHook hook = generationHook()) hook();
}

void installRowCacheGenerationHook(RowCacheGenerationHook hook) { generationHook() = hook; }

RowCacheGenerationHook rowCacheGenerationHook() { return generationHook(); }

}  // namespace halvren::data
