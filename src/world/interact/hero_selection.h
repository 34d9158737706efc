#pragma once

// The selected hero: chosen by name, and made the current battle fighter.

#include <string_view>

#include "battle/state/battle_state.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// An actor of that name in the party: in a battle it is named the selected
// hero and offered to the battle as its current fighter; elsewhere
// Hero.CanSelect may veto it. The hero-select sound follows.
void selectHeroByName(state::World& world, std::string_view name);

// Makes the hero the battle's current fighter, with its reach and aim and
// its focus sound (the selection's control value starts over when the hero
// was not current); refused without a word in the counter phase, for a
// fighter that is not a hero of the battle, out of the party or dead.
void selectBattleFighter(battle::state::BattleState& battle, state::World& world, script::runtime::ScriptObject& hero);

}  // namespace halvren::world
