#pragma once

// The twelve numeric rule constants, set by Value rows.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

enum class ValueKey : std::uint8_t {
    idle_ticks = 0,
    party_max = 1,
    kill_exp_pm = 2,
    level_points = 3,
    stat_cap = 4,
    skill_step = 5,
    crit_pm = 6,
    rage_pm = 7,
    side_bonus = 8,
    back_bonus = 9,
    counter_step = 10,
    lose_on_hero_death = 11,
};
inline constexpr std::size_t valueKeyCount = 12;

struct ValueRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Value;
    std::string_view note;
    std::int32_t value = 0;
    ValueKey key = ValueKey::idle_ticks;
};

const RowWordTable& valueKeyWords();

// The built-in rows, one per key in key order.

// `name` (a word or string, exact) is required even with a base; `value`
// unless the base gives it. BadRow with the code, nothing allocated.

// The first row of the key in the active rules, else the caller's default.
std::int32_t ruleValue(ValueKey key, std::int32_t fallback);
std::int32_t ruleValue(const Rules& rules, ValueKey key, std::int32_t fallback);

bool rowKeyEqual(const ValueRow& a, const ValueRow& b);

}  // namespace halvren::rules
