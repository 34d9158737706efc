/*
 * Turns a combat text kind into a colour, using the kind as an index into a table of tunable keys
 * and default colours.
 */
#include "battle/texts/combat_text_color.h"

#include <array>

namespace halvren::battle {

namespace {

struct KindColor {
    config::TunableKey key;
    config::TunableColor fallback;
};

// Rows stand in the order of CombatTextKind's numbers, so kind 2 reads cfcMiss; moving a row
// recolours other kinds.
constexpr std::array<KindColor, 13> kKindColors{{
    {"cfcHpLoss", {247, 83, 16}},
    {"cfcHpGain", {50, 160, 175}},
    {"cfcMiss", {95, 208, 179}},
    {"cfcExpGain", {207, 254, 251}},
    {"cfcLevelGain", {255, 255, 255}},
    {"cfcProt", {202, 230, 240}},
    {"cfcSkillGain", {155, 212, 255}},
    {"cfcOutofrange", {202, 230, 240}},
    {"cfcNoammo", {202, 230, 240}},
    {"cfcCriticalhit", {235, 252, 255}},
    {"cfcCounter", {184, 205, 247}},
    {"cfcPlayerTurn", {80, 164, 160}},
    {"cfcMonsterTurn", {200, 90, 50}},
}};

}  // namespace

config::TunableColor combatTextColor(std::uint8_t kind) {
    // The kind is a raw byte, so 13 and above must stop here before indexing.
    if (kind >= kKindColors.size()) return {255, 255, 255};
    return config::tunableColor(kKindColors[kind].key, kKindColors[kind].fallback);
}

}  // namespace halvren::battle
