#pragma once

// The timing of monster and hero attacks.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/typed_row.h"
#include "rules/rules.h"

namespace halvren::rules {

struct MonsterAttackRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::MonsterAttack;
    NameOrId effectsFrom;
    NameOrId fighter;
    std::string_view note;
    NameOrId weapon;  // empty: every weapon of the fighter without a row of its own
    std::string_view anim;
    AdjustValue hitDelay;
    AdjustValue afterDelay;
    AdjustValue secondDelay;
    std::string_view linkedAnim;
    AdjustValue flashDelay;
    bool hasFlashDelay = false;
    std::string_view attackZone;
    std::string_view sound;
    NameOrId hitFrom;
    NameOrId launchFrom;
    NameOrId strike;
    NameOrId flashFrom;
    std::int32_t reactDelay = 0;
    std::int32_t dropDelay = 0;
    std::int32_t liftDelay = 0;  // 0 leaves the lift and drop out
    std::int32_t vanishDelay = 0;
    std::int32_t maxDamage = 0;
    std::int32_t damageKind = 0;
    std::int32_t rechargeTurns = 0;
    std::int32_t range = 0;
    bool give = false;
    bool gas = false;
};

struct HeroAttackRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::HeroAttack;
    NameOrId weapon;
    NameOrId hero;  // empty: every hero without a row of its own
    std::string_view anim;
    AdjustValue wait;
    AdjustValue extra;
    std::string_view then;
    AdjustValue after;
    AdjustValue pre;
    bool hasPre = false;
    std::string_view note;
    bool untilEnd = false;
};




// The row a hero's attack uses when no row applies at all: the last
// built-in row, no weapon and no hero.
const HeroAttackRow& fallbackHeroAttackRow();

}  // namespace halvren::rules
