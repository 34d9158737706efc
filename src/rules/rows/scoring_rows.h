#pragma once

// The enemy AI's named scorings and the spins of a fighter's strike.

#include <cstdint>
#include <string_view>

#include "rules/rows/extra_slots.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

enum class ScoringKeep : std::uint8_t { all = 0, by_health = 1, first = 2, free_arms = 3 };
enum class ScoringOccupant : std::uint8_t {
    generic = 0, a = 1, no_lock = 2, avenge = 3, sleep_hunter = 4, heroes_only = 5, foes = 6, none = 7,
};
enum class ScoringTile : std::uint8_t { occupants = 0, whole = 1 };

struct AiScoringRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::AiScoring;
    std::string_view eval;
    std::string_view near;
    std::string_view script;  // a scoring the project's scripts give
    ScoringKeep keep = ScoringKeep::all;
    ScoringOccupant occupant = ScoringOccupant::generic;
    ScoringTile tile = ScoringTile::occupants;
    bool wakeful = false;
};

// A link of the fighter's model that plays an animation at a tick of the strike.
struct FighterSpin {
    std::string_view link;
    AdjustValue at;
    std::string_view anim;
};

struct FighterStrikeRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::FighterStrike;
    NameOrId special;
    script::Span<FighterSpin> spins;
};

const RowWordTable& scoringKeepWords();
const RowWordTable& scoringOccupantWords();
const RowWordTable& scoringTileWords();



}  // namespace halvren::rules
