#pragma once

// The menu page operations the keys and the pointer trigger. Until the menu
// pages are drawn they move the cursor over each page's items and step back
// through the pages; no page has a slider yet.

#include <cstdint>
#include <optional>

#include "world/interact/screen_services.h"
#include "world/state/view/screen_state.h"

namespace halvren::ui {

// The items of the current page: main 4, in-game 5 (6 while saving is
// allowed), load and save 31, credits none.
std::int32_t menuPageItems(const world::state::ScreenState& screen);
// The cursor moves by one item, wrapping within the page.
void moveMenuCursor(world::state::ScreenState& screen, std::int32_t step);
// The page the current one was entered from; none goes to the main page.
void menuPageBack(world::state::ScreenState& screen);
// Leaving the page with Escape: as the way back.
void leaveMenuPage(world::state::ScreenState& screen);
// Moves the selected slider by the key-hold or arrow direction.
void adjustMenuSlider(world::state::ScreenState& screen);
// Whether the page's selected item is a slider (volume or gamma).
bool selectedItemIsSlider(const world::state::ScreenState& screen);
// The selected item of the current page; none while the cursor is outside it.
world::MenuHit selectedMenuItem(const world::state::ScreenState& screen);

struct SliderArrows {
    float leftX = 0, leftY = 0, rightX = 0, rightY = 0, width = 0, height = 0;
};
// The selected slider's two arrow rectangles; none without a slider.
std::optional<SliderArrows> menuSliderRect(const world::state::ScreenState& screen);

}  // namespace halvren::ui
