#include "data/level/row_cache_generation.h"

#include "base/program_state.h"

namespace halvren::data {

void nextRowCacheGeneration() { advanceProgramGeneration(); }

}  // namespace halvren::data
