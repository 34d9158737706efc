#pragma once

// Rows that attach properties to one hero or hero class, and what a
// medicine item does.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/typed_row.h"
#include "rules/rules.h"

namespace halvren::rules {

enum class MedicineKind : std::uint8_t { heal = 0, rage = 1, calm = 2, ungas = 3, wake = 4 };

struct WdelayHeroRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::WdelayHero;
    NameOrId hero;
    std::string_view note;
};

struct IdleChatterRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::IdleChatter;
    NameOrId hero;
    std::string_view dialog;
    std::string_view anim;
    std::string_view note;
};

// After a parse a non-empty name array is as long as the number array.
struct HiddenWeaponsRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::HiddenWeapons;
    NameOrId hero;
    ObjectList weapons;
    std::string_view note;
};

struct HealBonusRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::HealBonus;
    NameOrId healer;
    std::string_view note;
    std::int32_t pct = 0;
    std::int32_t hit = 0;
    std::int32_t damage = 0;
    std::int32_t walk = 0;
};

// `random` as HiddenWeaponsRow's `weapons`.
struct MedicineRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Medicine;
    NameOrId item;
    ObjectList random;
    std::string_view note;
    MedicineKind kind = MedicineKind::heal;
};




}  // namespace halvren::rules
