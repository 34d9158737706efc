#pragma once

// Combat texts: the floating words and numbers over a fighter, lined up at their spot.

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "world/state/effects/text_effect.h"

namespace halvren::script::runtime {
struct ScriptObject;
}

namespace halvren::battle {

// Each kind fixes a text's colour (through combatTextColor), scale and start delay.
enum class CombatTextKind : std::uint8_t {
    hp_loss = 0,
    hp_gain = 1,
    miss = 2,
    exp_gain = 3,
    level_gain = 4,
    prot = 5,
    skill_gain = 6,
    out_of_range = 7,
    no_ammo = 8,
    critical_hit = 9,
    counterattack = 10,
    player_turn = 11,
    monster_turn = 12,
};

// The record of a text rising from (x, y, z): cut to its first 32 bytes,
// with the kind's colour, scale and own start delay.
world::state::TextEffect makeCombatText(float x, float y, float z, std::string_view text, CombatTextKind kind);

// The tick, counted from now, after which another text at the same spot may start.
std::uint32_t textEffectEnd(const world::state::TextEffect& effect);

// Adds a text over the fighter to the battle's list: it waits behind the
// texts already due at its spot and pushes back those due after it. Fails
// only when the list cannot grow.
Status showCombatText(state::BattleState& battle, script::runtime::ScriptObject& fighter, std::string_view text,
                      CombatTextKind kind);
// The same over another list: the World's own texts outside a battle.
Status showCombatText(std::vector<world::state::TextEffect>& texts, script::runtime::ScriptObject& fighter,
                      std::string_view text, CombatTextKind kind);

}  // namespace halvren::battle
