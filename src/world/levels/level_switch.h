#pragma once

// Leaving a level for the next: what the party carries, what becomes of the
// level left, where the next World comes from, and the rest of the switch
// (the level views, the deferred calls, the after-battle hooks, the carried
// scriptlet).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/result.h"
#include "world/levels/game_view.h"
#include "world/levels/level_setup.h"
#include "world/view/level_view.h"
#include "world/state/view/level_view.h"
#include "world/state/world.h"

namespace halvren::world {

struct CarriedScriptlet {
    std::string name;
    std::uint64_t next = 0;
    std::string dialog_name;
    bool present = false;
};

// What leaving a level hands to the rest of the switch.
struct LevelSwitchResult {
    std::string left_level;
    std::vector<state::DeferredLevelCall> deferred_calls;
    CarriedScriptlet carried_scriptlet;
    bool left_battle = false;
    bool taken_back = false;  // the next World came out of the kept Worlds
    bool after_battle = false;
};

// At least 6 bytes with "__" at bytes 2 and 3, as in "04__radu_dov".
bool hasVardunBattleShape(std::string_view name);

// Whether the World is a battle: its level object's class comes from a combat level.
bool isBattleWorld(const state::World& world);

// What the party takes along out of the World: party members without their
// position, heroes and the party's items whole, a disabled member as a
// dropped entry, and the listeners of what is carried.
Result<std::shared_ptr<PartyCarry>> buildPartyCarry(state::World& world);

// Leaves the view's World for the level `next`: the party carried, the
// World kept (a battle freed), the next World taken back, laid over a fresh
// start from a loaded game, or started. A failure before the World is let
// go leaves it running. NoWorld without a World.
Result<LevelSwitchResult> loadLevelWorld(GameView& view, std::string_view next);

// The whole switch: the line logged, loadLevelWorld, the old view kept or
// torn down, the new one entered, the deferred calls replayed, the
// after-battle hooks and the carried scriptlet. NoLevel without a loaded
// view; later steps still run after a failed replay or hook, the first
// error is returned.
Status performLevelSwitch(GameView& view, const LevelViewEntry& entry, std::string_view next);

// "error: level switch failed, game stopped: <Error>"
void logLevelSwitchFailure(Error error);

// Stops the sounds the level started and its music track, and empties the set.
void removeEntriesInSet(state::LevelSound& sound);

}  // namespace halvren::world
