#pragma once

// Morphs: an object's visual change into another form, and a fighter's transformation.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// Marks the object to become `name` (an archetype or class) with the mesh
// and the extra name once its morph has played, and appends the morph with
// its tunables and twenty draws of the program's generator. An empty mesh
// is taken from the fighter block of that name in a project. OutOfMemory.
Status startMorph(state::World& world, script::runtime::ScriptObject& object, std::string_view name, std::string_view mesh,
                  std::string_view extra);

// A fighter's whole transformation: its move and attack locks cleared, the
// morph started with `flag` as its keep flag, the sound queued, and the line
// "  <name>: transform" in the battle's log.
Status transformObject(battle::state::BattleState* battle, state::World& world, script::runtime::ScriptObject& object,
                       std::string_view name, std::string_view mesh, std::string_view extra, std::string_view sound,
                       std::int32_t flag);

}  // namespace halvren::world
