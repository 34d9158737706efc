#pragma once

// The two panels that open from the HUD strip: the short list of the
// selected hero's backpack and the weapon skills panel sliding in from the
// left.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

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

// One row the skills panel lists: a skill of level 1 or more whose weapon
// class has a skill icon.
struct ListedSkill {
    std::string_view icon;
    std::uint32_t weaponClass = 0;
    std::int32_t level = 0;
};
inline constexpr std::size_t kMostListedSkills = 64;
struct ListedSkills {
    std::array<ListedSkill, kMostListedSkills> rows{};
    std::size_t count = 0;
};
// The hero's listed skills, in its order, at most 64.
ListedSkills listedSkillsOf(world::state::World& world, script::runtime::ScriptObject& hero);

// While the skills panel is on screen: the weapon class of the listed skill
// on the row under the point (x 14 to 113 and rows of y 100 to 168, 169 to
// 236 and 237 to 305 from the panel's origin, ends included), the first
// visible row added.
std::optional<std::uint32_t> skillsPanelClassAt(world::state::World& world, const world::state::PanelText& panel,
                                                std::uint32_t firstRow, float x, float y);

// The panel of `panel.text`'s hero at x `panel.timer`: portrait, name and
// three of its weapon skills from `firstRow` (clamped and written back).
Status drawWeaponSkillsPanel(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                             const classic::ClassicTextTable* table, world::state::PanelText& panel,
                             std::uint32_t& firstRow, std::uint32_t upscale);

}  // namespace halvren::ui
