#pragma once

// When an attack's hit falls, when the attacker may act again, and which
// animations play: planned once per attack from the weapon's variables, the
// MonsterAttack row or the HeroAttack row.

#include <cstdint>
#include <string>

#include "battle/state/battle_state.h"
#include "rules/rows/row_call.h"
#include "script/runtime/object.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// Both forms in one record, told apart by `monster_form`. A monster form
// leaves the hero fields (follow_anim, hero_extra_delay, hold) empty, a hero
// form the monster fields (lift, linked_anim, second, react and vanish
// delays, gas).
struct AttackTiming {
    std::string anim;
    std::string follow_anim;   // hero form; empty when the row has none
    std::string linked_anim;   // monster form; played by the fighter's second attached actor
    state::AttackLift lift;    // monster form; inactive unless the row lifts
    std::int32_t hit_delay = 0;
    std::int32_t hero_extra_delay = 0;  // hero form; may be negative
    std::int32_t after_delay = 0;
    std::int32_t second_delay = 0;
    std::int32_t react_delay = 0;
    std::int32_t flash_delay = 0;
    std::int32_t vanish_delay = 0;
    bool has_flash = false;
    bool gas = false;
    bool hold = false;          // hero form: the playback holds while the blocking animation plays
    bool monster_form = false;
};

// Never fails. A missing weapon reads as a weapon without variables or rows
// of its own.
AttackTiming planAttackTiming(world::state::World& world, script::runtime::ScriptObject& fighter,
                              script::runtime::ScriptObject* weapon);

// The weapon's own positive values put into a monster-form timing; its
// `after_delay`, once present at all, stands even when it is 0 or below
// (then as 0).
AttackTiming applyWeaponTimingOverrides(AttackTiming timing, script::runtime::ScriptObject* weapon);

// A delay spec's constant plus its terms, unclamped.
std::int32_t signedDelay(const rules::AdjustValue& spec);

// The fade-in, the linked animation, the attack animation (async) and, for a
// hero (side 0) with a silent-frames weapon, the clip sounds held back.
void startAttackAnimation(world::state::World& world, script::runtime::ScriptObject& fighter, std::uint8_t side,
                          script::runtime::ScriptObject* weapon);

}  // namespace halvren::battle
