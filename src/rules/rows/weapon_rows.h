#pragma once

// Rows that attach properties to weapons and weapon classes.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/typed_row.h"
#include "rules/rules.h"

namespace halvren::rules {

enum class WeaponClassKind : std::uint8_t {
    plain = 0, satellite = 1, time_bomb = 2, decoy = 3, napalm = 4, barrel = 5, nitrogen = 6, energy = 7,
    sleep_ball = 8, messiah_left = 9, messiah_right = 10,
};

struct WeaponClassRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::WeaponClass;
    std::string_view name;  // exact
    script::Span<std::uint8_t> effects;  // Effect numbers a hit applies
    std::string_view note;
    std::int32_t classicId = 0;  // 0: numbered after loading
    std::int32_t recharge = 0;
    bool rollsToHit = false;
    std::uint8_t effect = 0;
    bool hasEffect = false;
    bool ignitesSoaked = false;
    WeaponClassKind kind = WeaponClassKind::plain;
};

struct WeaponFlagsRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::WeaponFlags;
    NameOrId weapon;
    std::string_view note;
    bool noCounter = false;
    bool shock = false;
    bool sparks = false;
    bool silentFrames = false;
};

struct WeaponSoundRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::WeaponSound;
    NameOrId weapon;
    std::string_view sound;
    std::string_view note;
};

struct SkillIconRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::SkillIcon;
    NameOrId weapon;
    std::string_view icon;
    std::string_view note;
};

// Classic numbers of the weapons whose effects the weapon borrows.
struct FxAsRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::FxAs;
    NameOrId weapon;
    std::string_view sound;  // the hit sound
    std::string_view note;
    std::int32_t as = 0;
    std::int32_t flash = 0;
    std::int32_t launch = 0;
    std::int32_t hit = 0;
};

// The state words of `effect` and `effects`, exact.
const RowWordTable& weaponEffectWords();




}  // namespace halvren::rules
