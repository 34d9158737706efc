#pragma once

// The attack geometry of a weapon class: where a fighter can aim (steps)
// and which tiles a strike at an aimed tile hits (four zone groups).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "rules/rows/typed_row.h"
#include "rules/rules.h"

namespace halvren::rules {

enum class PatternStepKind : std::uint8_t { s = 0, c = 1, x = 2, y = 3 };

struct PatternStep {
    std::int8_t dx = 0;
    std::int8_t dy = 0;
    PatternStepKind kind = PatternStepKind::s;
    std::uint8_t group = 0;  // 0..3; a larger group hits nothing
    std::uint8_t pct = 0;
};

struct PatternOffset {
    std::int8_t dx = 0;
    std::int8_t dy = 0;
};

inline constexpr std::size_t patternZoneCount = 4;

struct PatternRow {
    static constexpr RuleSlot ruleSlot = RuleSlot::Pattern;
    std::string_view name;  // exact
    script::Span<PatternStep> steps;
    std::array<script::Span<PatternOffset>, patternZoneCount> zones{};
    std::string_view note;
    std::int32_t classicId = 0;  // 0: numbered after loading
    bool wide = false;
};

// An optional sign and decimal digits with underscores between them, in
// -128..127; nothing otherwise.
std::optional<std::int8_t> parsePatternInt8(std::string_view text);

// The built-in name of a weapon class number (1-24, 101-127, 1001-1020), the
// one its built-in Pattern row carries; empty for any other number.
std::string_view builtinWeaponClassName(std::int32_t number);


// One row per weapon class. Six have their own geometry; the others aim at
// the four neighbouring tiles and hit the aimed tile.

}  // namespace halvren::rules
