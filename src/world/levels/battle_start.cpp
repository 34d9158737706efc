/*
 * Builds a level's battle from its battle grid and picks the music text that stands in when the
 * level has none. The build sizes the tile maps, enlists fighters, turns them, adds appearing
 * objects as neutral slots and zeroes weapon recharge counters, in that order. The World holds the
 * half-built battle throughout, and is marked as in battle after the last step has succeeded. The
 * music choice is separate: it reads the level and the music row, not the battle.
 */
#include "world/levels/battle_start.h"

#include <cmath>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "base/program_random.h"
#include "battle/state/battle_state.h"
#include "battle/controls/tile_placement.h"
#include "core/abilities/ability_components.h"
#include "rules/level_music.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "world/objects/enlistment.h"

namespace halvren::world {

namespace {

using battle::state::BattleState;
using battle::state::FighterSlot;
using script::runtime::ScriptObject;

constexpr std::size_t kPlannerTableBytes = 1024;

// The tile maps share one length, width * height, and one index, row * width + column. Width is
// widened before the product, so it is not cut to a narrower type.
void sizeTileMaps(BattleState& battle, const data::GridMap& grid) {
    const std::size_t n = std::size_t(grid.width) * grid.height;
    battle.grid.flags.assign(grid.cells.begin(), grid.cells.end());
    // A cell list shorter than the grid is filled up with 0 and a longer one is cut, so the flags
    // match the other maps.
    battle.grid.flags.resize(n, 0);
    battle.grid.cells.assign(n, battle::state::kFreeTile);
    battle.reachMap.assign(n, -1.0f);
    battle.runnerReach.assign(n, 0.0f);
    battle.blockedTiles.assign(n, 0);
    battle.fireTurns.assign(n, 0);
    battle.gasTurns.assign(n, 0);
    battle.grid.width = grid.width;
    battle.grid.height = grid.height;
    battle.plannerTable.assign(kPlannerTableBytes, 0);
    battle.fighters.reserve(battle::state::kFighterRoom);
    battle.transformCountdown = -10;
    battle.dialogCountdown = -10;
    battle.opening = 1;
}

// Spawned fighters waiting to come on: each on its tile as a neutral slot.
void addAppearing(BattleState& battle, state::World& world) {
    const data::GridMap& grid = world.geometry.grid;
    for (const auto& held : world.runtime->objects) {
        ScriptObject& object = *held;
        if (object.engine == nullptr || object.engine->appeared == 0 || object.engine->disabled != 0) continue;
        const script::runtime::Point3 at = script::runtime::positionOf(object);
        const auto units = battle::tileUnitsOf(grid, at.x, at.y);
        if (!units) continue;
        const auto tileX = battle::tileIndexOf(units->u - 0.5f + 0.5f), tileY = battle::tileIndexOf(units->v - 0.5f + 0.5f);
        if (!tileX || !tileY) continue;
        const std::int64_t column = *tileX, row = *tileY;
        // Tested before the index is formed: on a grid 10 wide, column 10 of row 2 would give 2 *
        // 10 + 10 = 30, the first tile of row 3.
        if (column < 0 || row < 0 || column >= std::int64_t(battle.grid.width) || row >= std::int64_t(battle.grid.height)) continue;
        if (battle.fighters.size() >= battle::state::kFighterCap) continue;
        const auto index = static_cast<std::uint16_t>(battle.fighters.size());
        FighterSlot slot;
        slot.object = &object;
        slot.footprint = 0;
        slot.tileX = static_cast<std::int32_t>(column);
        slot.tileY = static_cast<std::int32_t>(row);
        slot.joined = 1;
        slot.side = battle::state::kNeutralSide;
        battle.fighters.push_back(slot);
        // The index was taken before the push, so it names the slot just added: with five fighters
        // present the new one is slot 5.
        battle.grid.cells[std::size_t(row) * battle.grid.width + std::size_t(column)] = index;
        battle::state::AppearEntry entry;
        entry.object = &object;
        entry.tileX = slot.tileX;
        entry.tileY = slot.tileY;
        // Entry numbers start at 1 and slot indices at 0, so the first entry has number 1 even
        // when its slot is 5.
        entry.number = static_cast<std::uint32_t>(battle.appearList.size() + 1);
        entry.slot = index;
        battle.appearList.push_back(entry);
    }
}

Status buildInto(BattleState& battle, state::World& world) {
    try {
        sizeTileMaps(battle, world.geometry.grid);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    HV_TRY(enlistFighters(battle, world));
    // Stand angles call scripts, which may add slots: the count is taken first.
    const std::size_t count = battle.fighters.size();
    // Slots are reached by index, as a slot added by a script may move the vector's storage.
    // Fighters whose lowest status bit is set keep their angle.
    for (std::size_t i = 0; i < count; ++i)
        if ((battle.fighters[i].status & 1u) == 0) core::chooseStandAngle(battle, world, i, false);
    // Comes after the angle loop, so the neutral slots added here are not turned.
    try {
        addAppearing(battle, world);
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    for (const auto& held : world.runtime->objects)
        if (held->engine != nullptr && held->engine->kind == state::ObjectKind::weapon) held->engine->recharge_counter = 0;
    return {};
}

}  // namespace

// Success without a grid leaves the World's battle as it was, so a caller cannot take success as
// proof that a battle exists.
Status buildLevelBattle(state::World& world) {
    if (!world.geometry.grid.present) return {};
    try {
        world.battle = std::make_unique<BattleState>();
    } catch (const std::bad_alloc&) {
        return Error::OutOfMemory;
    }
    // Built in place, so that handlers it calls see the battle being built.
    BattleState& battle = *world.battle;
    if (battle::state::battleLogOpen()) battle.log.emplace(battle::state::battleLogSink());
    const Status built = buildInto(battle, world);
    if (!built) {
        // Must come before the reset: `battle` refers to the record that the reset destroys.
        battle::state::releaseBattleLists(battle);
        world.battle.reset();
        return built.error();
    }
    battle.running = true;
    world.inBattle = true;
    return {};
}

void pickBattleMusic(state::World& world) {
    world.battle_music_fallback.clear();
    if (rules::musicForLevel(world.level_name).count >= 2) return;
    // Without a voice lookup the file cannot be asked about, and the choice goes on as if there
    // were none.
    if (auto file = rules::musicFileName(world.level_name); file && world.data_source.hasVoice != nullptr &&
                                                              world.data_source.hasVoice(world.data_source.state, *file))
        return;
    std::int32_t boss = 0;
    if (world.level_object != nullptr)
        if (const auto id = script::lookupSymbol("boss"))
            if (const script::runtime::VarSlot* slot = script::runtime::findObjectVariable(*world.level_object, *id))
                boss = script::valueAsInt(slot->value);
    const rules::ExeMusicRow* row = rules::currentExtraRow<rules::ExeMusicRow>();
    if (row == nullptr) return;
    if (boss != 0) {
        world.battle_music_fallback = std::string(row->boss);
        return;
    }
    // Words stand between blanks, tabs among them.
    std::vector<std::string_view> words;
    const std::string_view battleText = row->battle;
    for (std::size_t at = 0; at < battleText.size();) {
        // Runs of blanks give no empty words: in "a", two blanks, "b", the ends found are 1, 2 and
        // 4, and the one at 2 adds nothing because it equals the start.
        const std::size_t end = std::min(battleText.find_first_of(" \t", at), battleText.size());
        if (end > at) words.push_back(battleText.substr(at, end - at));
        at = end + 1;
    }
    if (words.empty()) return;
    // Drawn after the empty test, which keeps the remainder from dividing by zero. The unsigned
    // cast keeps the index from going negative; a draw of 7 among three words takes word 1.
    const auto r = static_cast<std::uint32_t>(programRandomDraw());
    world.battle_music_fallback = std::string(words[r % words.size()]);
}

}  // namespace halvren::world
