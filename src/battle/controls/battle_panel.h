#pragma once

// The battle panel's buttons, which of them may be pressed now, and the
// battle actions the panel and its keys start: defend, the next weapon,
// the attack mode.

#include <cstdint>

#include "base/result.h"
#include "battle/controls/reach_aim.h"
#include "battle/state/battle_state.h"
#include "rules/rows/menu_rows.h"
#include "rules/rules.h"
#include "world/state/view/play_view.h"

namespace halvren::world::state {
struct World;
}

namespace halvren::battle {

// Only this many PanelPlace rows are looked at.
inline constexpr std::size_t kPanelRowsConsidered = 32;
inline constexpr std::uint8_t kGiveButton = 1;
inline constexpr std::uint8_t kHandButton = 2;
inline constexpr std::uint8_t kPushButton = 4;
inline constexpr std::uint8_t kFirstPortraitButton = 16;

// The HUD strip's buttons: the first 32 PanelPlace rows of the loaded rules
// while their generation is current, else of the built-in ones.
using HudLayout = rules::RowView<rules::PanelPlaceRow>;
HudLayout hudLayout();

struct PanelHit {
    std::uint8_t id = 0;
    bool found = false;
};

// The first considered row whose rectangle (its y from the panel's top at
// frame y 412) holds the frame point, bounds included.
PanelHit battleButtonAt(float x, float y);

struct FramePoint {
    float x = 0.0f, y = 0.0f;
};
// The centre of the first considered give row on the frame; (0, 0) without one.
FramePoint giveButtonCentre();

// Whether the button may be pressed now, for the World's selected actor.
bool battleButtonEnabled(world::state::World& world, std::uint8_t id);

// The selected fighter defends: it has acted, has no moves left and stands in stance 4.
void defendSelected(state::BattleState& battle, world::state::World& world);

// The selected fighter takes the weapon after its current one in its list, wrapping.
void nextWeaponOfSelected(state::BattleState& battle, world::state::World& world);

// The right click in a battle: the counter phase ends; an armed facing
// mode is cancelled; else the attack mode flips.
Status toggleAttackMode(world::state::PlayView& view, state::BattleState& battle, world::state::World& world);

// The quick item list's first row as the selected actor keeps it.
void restoreListScroll(world::state::GameUiState& ui, world::state::World& world);
// The selected actor keeps the quick item list's first row.
void storeListScroll(world::state::GameUiState& ui, world::state::World& world, std::uint32_t row);

// The slot of the battle's selected fighter; none without a selection.
state::FighterSlot* selectedSlot(state::BattleState& battle);

}  // namespace halvren::battle
