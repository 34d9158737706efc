#pragma once

// The two panels that open from the HUD strip: the short list of the
// selected hero's backpack and the weapon skills panel sliding in from the
// left.

#include <cstdint>

#include "base/result.h"
#include "classic/classic_texts.h"
#include "world/state/effects/popup_texts.h"
#include "world/state/view/game_ui_state.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::ui {

struct GameUi;

// Four rows of the selected hero's stacks, while the list is open; the
// first row is clamped and kept on the hero's object too.
Status drawShortList(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                     world::state::GameUiState& state, std::uint32_t upscale);

// The skills panel's slide by the ticks since the last step (at most 30);
// false once a closing panel reached its closed x (it is then hidden).
bool stepSkillsPanel(world::state::PanelText& panel, std::uint64_t tick, float closedX);

// The panel of `panel.text`'s hero at x `panel.timer`: portrait, name and
// three of its weapon skills from `firstRow` (clamped and written back).
Status drawWeaponSkillsPanel(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                             const classic::ClassicTextTable* table, world::state::PanelText& panel,
                             std::uint32_t& firstRow, std::uint32_t upscale);

}  // namespace halvren::ui
