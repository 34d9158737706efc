#include "world/level_restore.h"

namespace halvren::world {

// Filled by the level restore; until then a restore changes nothing.
Status restoreLevel(const state::SavedLevel&, state::World&) { return {}; }

Status runLevelRestore(state::World&) { return {}; }

}  // namespace halvren::world
