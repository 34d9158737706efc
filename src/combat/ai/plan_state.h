#pragma once

// The planner's working record for one plan, made on the stack of the
// planner and handed to the move search.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>

#include "combat/ai/ai_buffers.h"
#include "battle/state/battle_state.h"
#include "classic/object_row_cache.h"
#include "combat/ai/grid_view.h"
#include "combat/ai/profiles.h"
#include "combat/strike_lookups.h"
#include "rules/rows/pattern_row.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::combat::ai {


// A weapon the planner scores (or an opponent's, for the threat map).
struct WeaponEntry {
    script::runtime::ScriptObject* weapon = nullptr;
    const rules::PatternRow* pattern = nullptr;  // none: never scored
    std::int32_t max_damage = 0;
    std::int32_t weapon_class = 0;
    std::int32_t range = 0;  // the MonsterAttack row's; 0 without one
    bool secondary = false;
    std::uint8_t resistance = 0;  // the resistance its damage kind meets
    bool has_resistance = false;
    bool can_aim = false;  // it has a CanAim handler
};

// What the scoring reads of each fighter slot.
struct FighterInfo {
    classic::ObjectRowKey identity;  // class name in a project only
    std::int32_t hp = 0;
    std::int32_t classic_id = 0;
    bool monitor = false;
    std::uint8_t effect = 0;  // of the weapon class of its weapon in hand
    bool has_effect = false;
};

inline constexpr std::size_t kPlanWeaponRoom = kHeldWeaponRoom;
inline constexpr std::size_t kFighterInfoRoom = 64;
inline constexpr std::size_t kHitTileRoom = 128;

enum class AiMode : std::int32_t { free = 0, target = 1, passive = 2, guard = 3 };

using battle::state::kEmptyPlanScore;
using battle::state::kPlanPathRoom;

struct PlanState {
    GridView grid;
    battle::state::BattleState* battle = nullptr;
    world::state::World* world = nullptr;
    battle::state::FighterSlot self;
    std::uint16_t mover = 0;
    std::uint32_t footprint = 1;

    const PlanProfile* profile = nullptr;
    std::int32_t attack_weight = 0, threat_weight = 0, opponent_weight = 0, guard_weight = 0;
    AiMode mode = AiMode::free;

    std::array<std::uint16_t, kOpponentRoom> opponents{};
    std::array<std::int32_t, kOpponentRoom> opponent_x{}, opponent_y{};
    std::size_t opponent_count = 0;
    std::uint16_t forced = 0;
    bool has_forced = false;

    std::array<WeaponEntry, kPlanWeaponRoom> weapons{};
    std::size_t weapon_count = 0;
    std::array<FighterInfo, kFighterInfoRoom> info{};

    std::span<std::uint16_t> threat;
    std::span<float> distances;  // kDistanceCaches caches of grid.tiles()
    std::span<PathQueueEntry> queue;
    std::span<std::uint8_t> done;
    std::span<StrikeOption> options;
    bool has_near = false;
    std::array<std::int32_t, kDecoyRoom> decoy_x{}, decoy_y{};
    std::size_t decoy_count = 0;
    std::int32_t guard_x = 0, guard_y = 0;
    bool has_guard = false;

    std::array<battle::state::AimTile, battle::state::kAimTileRoom> aims{};
    std::array<std::pair<std::int32_t, std::int32_t>, kPlanPathRoom> path{};

    bool can_move = false, may_strike = false, has_score_target = false, has_score_tile = false;
    std::uint32_t score_target_calls = 0, can_aim_calls = 0;
    std::uint64_t tile_scorings = 0;

    // The pruned search's marks; empty for the literal search.
    std::span<SearchMark> marks;
    std::span<std::uint8_t> mark_counts;

    battle::state::AiPlan plan;  // the best so far

    std::span<float> cache(std::size_t which) { return distances.subspan(which * grid.tiles(), grid.tiles()); }
};

}  // namespace halvren::combat::ai
