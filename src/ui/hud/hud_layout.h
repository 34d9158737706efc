#pragma once

// The questions the HUD strip answers each frame from the pointer: the hover
// text of the button under it, and the cursor's frame and mode.

#include <cstdint>
#include <optional>
#include <string_view>

#include "battle/controls/battle_panel.h"
#include "classic/classic_texts.h"
#include "core/item_queries.h"
#include "world/interact/point_hits.h"
#include "world/state/view/play_view.h"
#include "world/state/world.h"

namespace halvren::ui {

using battle::HudLayout;
using battle::hudLayout;

// The first weapon lying in the party's common stash (no owner, place 200).
script::runtime::ScriptObject* firstPartyStashWeapon(core::ObjectList objects);

// The hint or name of the hovered HUD button (`ui.hovered`), none when no
// usable button is hovered or the table has no text for it. Clears the
// hover suffix first; the hand button's item label leaves its own there.
std::optional<std::string_view> hudHoverText(world::state::GameUiState& ui, world::state::World& world,
                                             const classic::ClassicTextTable* table);

// The cursor sprite's frame for the pointer; also sets `ui.cursor_mode`
// (2 pushing in a battle, 1 with an item to use, else 0).
std::uint64_t chooseCursorKind(world::state::World& world, const world::state::PlayView& view,
                               world::state::GameUiState& ui, const world::PointerView& pointer);

}  // namespace halvren::ui
