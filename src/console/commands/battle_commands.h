#pragma once

// The battle commands of the console: the group's entry, its syntax texts,
// and the shared pieces the strikes, the listings and the hero group use.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "console/commands/command_map.h"
#include "console/console.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::console {

// Writes its answer into `out`. `word` is the command word as typed. A
// developer's mistake is a line, never an error; errors are those of the
// output text and of the battle and script functions a command calls.
ConsoleResult runBattleCommand(ConsoleCommand command, world::state::World& world, BattleClickState& clicks, std::string_view word,
                               ConsoleArgs& args, std::string& out);

// The syntax of a battle command ("put <fighter> x y" ...); empty for another command.
std::string_view battleSyntax(ConsoleCommand command);

// The next word of the line; the empty word at its end.
std::string_view nextWord(ConsoleArgs& args);

// The running battle, none outside one.
battle::state::BattleState* runningBattle(world::state::World& world);
// The object of that name when it is an actor; none otherwise.
script::runtime::ScriptObject* actorNamed(world::state::World& world, std::string_view name);
// The first slot whose fighter is the object.
std::optional<std::uint16_t> slotOf(const battle::state::BattleState& battle, const script::runtime::ScriptObject* object);

// Whether the fighter of slot `self`, n tiles a side, can stand from (x, y):
// that tile on the grid (also for n = 0) and every tile of its square on the
// grid, not blocked, and free or its own.
bool squareFree(const battle::state::BattleState& battle, std::int64_t x, std::int64_t y, std::uint32_t n, std::uint16_t self);

// An item (a weapon when the class file begins with "cw_") named
// "dbg_<n>_<class file>" for its owner, n the World's give counter after
// one more; with `setCount` its `count` by its declared kind. None when
// nothing is made (a class path that is not usable among the reasons);
// NoSpaceLeft for a name past 96 bytes.
Result<script::runtime::ScriptObject*> makeDebugItem(world::state::World& world, std::string_view classFile,
                                                     std::string_view owner, std::int32_t count, bool setCount);

// The fighter of the battle moved onto the tile, its square in the occupant
// grid moved with it; false, with nothing changed, when there is no combat
// grid, the object has no slot, or the square is off the grid, blocked or
// held by another fighter.
bool placeFighterAt(battle::state::BattleState& battle, world::state::World& world, script::runtime::ScriptObject& fighter,
                    std::int32_t x, std::int32_t y);

// In the appear phase: the selection's control value cleared, and every
// fighter still waiting to come on put onto its entry tile at once.
void settleAppearingFighters(battle::state::BattleState& battle, world::state::World& world);

}  // namespace halvren::console
