#pragma once

// The labels beside the pointer (the play view's last overlay) and the short
// list's label of the row under a point.

#include <array>
#include <optional>
#include <string_view>

#include "classic/classic_texts.h"
#include "world/state/view/game_ui_state.h"
#include "world/state/world.h"

namespace halvren::ui {

// A word and its text joined with one blank in the 128-byte buffer; empty
// when the pair does not fit.
std::string_view cursorLabelPair(std::array<char, 128>& buffer, std::string_view word, std::string_view rest);

// While the short list is open: the item label of the selected hero's
// backpack entry on the row under the point (x 89 to 163, rows of y 194 to
// 404, ends included, the upper row first), the scroll offset added.
std::optional<std::string_view> shortListLabelAt(world::state::GameUiState& ui, world::state::World& world, float x,
                                                 float y, const classic::ClassicTextTable* table);

}  // namespace halvren::ui
