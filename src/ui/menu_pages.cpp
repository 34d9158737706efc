#include "ui/menu_pages.h"

namespace halvren::ui {

using world::state::MenuScreen;

std::int32_t menuPageItems(const world::state::ScreenState& screen) {
    switch (screen.menu_screen) {
    case MenuScreen::main: return 4;
    case MenuScreen::game: return screen.save_allowed != 0 ? 6 : 5;
    case MenuScreen::save:
    case MenuScreen::load: return 31;
    default: return 0;
    }
}

void moveMenuCursor(world::state::ScreenState& screen, std::int32_t step) {
    const std::int32_t count = menuPageItems(screen);
    if (count == 0) return;
    const std::int32_t from = screen.cursor < 0 || screen.cursor >= count ? (step > 0 ? -1 : count) : screen.cursor;
    screen.cursor = ((from + step) % count + count) % count;
}

void menuPageBack(world::state::ScreenState& screen) {
    if (screen.menu_screen == MenuScreen::main) return;
    screen.menu_screen = screen.previous_screen != MenuScreen::none ? screen.previous_screen : MenuScreen::main;
    screen.previous_screen = MenuScreen::none;
    screen.cursor = -1;
    screen.typing = 0;
}

void leaveMenuPage(world::state::ScreenState& screen) { menuPageBack(screen); }

void adjustMenuSlider(world::state::ScreenState&) {}

bool selectedItemIsSlider(const world::state::ScreenState&) { return false; }

world::MenuHit selectedMenuItem(const world::state::ScreenState&) { return {}; }

std::optional<SliderArrows> menuSliderRect(const world::state::ScreenState&) { return std::nullopt; }

}  // namespace halvren::ui
