#pragma once

// A hero's experience from its strikes and kills, its level-up through the
// ExpLevel rows, and the small kill and skill hooks beside it.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "battle/state/battle_state.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// Books the slot's pending experience after a strike: the weapon's
// `bonus_experience`, Hero.ExperienceGain, the "exp" line and text, the
// `experience` total and the level loop with `level_points` per level, the
// "Level up" text and line and Hero.OnLevelUp. Answers whether the slot's
// pending experience was above 0 on entry.
Result<bool> applyExperience(state::BattleState& battle, world::state::World& world, std::size_t fighter,
                             script::runtime::ScriptObject* weapon, bool missed);

// Enemy.KillReward on the dead fighter with (killer, amount); the amount
// passed in without an answer; a change is traced.
Result<std::int32_t> callKillReward(state::BattleState& battle, world::state::World& world,
                                    script::runtime::ScriptObject& dead, script::runtime::ScriptObject* killer,
                                    std::int32_t amount);
// False for a hero, a NoKillCredit fighter and an obstacle (movable or explosive).
bool givesKillCredit(const state::FighterSlot& slot);
// One kill of the kind in the killer's tally; an eleventh kind is not kept.
void addKillToTally(state::FighterSlot& killer, std::string_view name, std::int32_t classicId);
// Hero.OnSkillUp on the hero with (weapon, level).
Status callSkillUp(world::state::World& world, script::runtime::ScriptObject& hero, script::runtime::ScriptObject* weapon,
                   std::int32_t level);

bool definesOnSkillUp(const script::runtime::ScriptObject& object);
bool definesCounterChance(const script::runtime::ScriptObject& object);
bool definesKillReward(const script::runtime::ScriptObject& object);

// Hero.CounterChance on the hero with (attacker, chance); the chance passed
// in without an answer; a change is traced.
Result<std::int32_t> callCounterChance(state::BattleState& battle, world::state::World& world,
                                       script::runtime::ScriptObject& hero, script::runtime::ScriptObject* attacker,
                                       std::int32_t chance);

}  // namespace halvren::battle
