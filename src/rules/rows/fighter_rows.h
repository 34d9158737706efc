#pragma once

// Rows that attach properties to one fighter or fighter class: what it
// resists, its kill-report icon and its glow.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "rules/rows/typed_row.h"
#include "rules/rules.h"

namespace halvren::rules {

// One flag per resistance, index = resistance number - 1.
enum class Resistance : std::uint8_t {
    fire = 1, electricity, attract, energy, freeze, tranq, gas, flammable,
};
inline constexpr std::size_t resistanceCount = 8;
using ResistFlags = std::array<bool, resistanceCount>;

struct ResistRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Resist;
    NameOrId fighter;
    std::string_view note;
    std::int32_t armor = 0;  // 0 none; else |armor| - 1 is the armour class
    ResistFlags resist{};
    bool resists(Resistance r) const { return resist[static_cast<std::size_t>(r) - 1]; }
};

struct KillIconRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::KillIcon;
    NameOrId fighter;
    std::string_view icon;
    std::string_view note;
};

struct GlowRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Glow;
    NameOrId fighter;
    std::string_view effect = "poswiata";
    std::string_view links = "t1 t2 t3 t4 t5 t6";  // model points by blanks
    std::string_view note;
    float size = 46.0f;
    RowVec3 rgb{0.5f, 0.4f, 1.0f};
};

// The resistance a word names, ASCII case-insensitively; 0 for none.
std::uint8_t resistanceOfWord(std::string_view word);




}  // namespace halvren::rules
