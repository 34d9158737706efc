#pragma once

// The menu's pages: their item tables, where an item stands and which item
// lies under a point, the labels with their live values, and the page
// operations the keys, the pointer and the menu frame call. Activating an
// item never acts on the game: it returns the command for runMenuAction.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "data/image/texture_font.h"
#include "world/interact/menu_actions.h"
#include "world/interact/screen_services.h"
#include "world/state/view/screen_state.h"

namespace halvren::ui {

using world::state::MenuScreen;
using world::state::ScreenState;

inline constexpr std::uint64_t kSlotWindow = 5;     // slots shown at once on load and save
inline constexpr std::uint64_t kSlotWindowLast = 26;  // the window's last first item: 31 − 5

// A page's items in display order; the in-game page has six while saving is allowed.
std::span<const world::MenuItem> menuPageTable(MenuScreen page, bool saveAllowed);
std::span<const world::MenuItem> menuPageTable(const ScreenState& screen);
std::int32_t menuPageItems(const ScreenState& screen);

// The tuned row spacing and the y of the current page's item.
float menuHSpace();
float menuItemY(const ScreenState& screen, std::uint64_t index);

// The UI text of the id, else the fallback (a negative id: the fallback).
std::string_view menuTextById(const ScreenState& screen, std::int32_t id, std::string_view fallback);

using LabelBuffer = std::array<char, 96>;
// The label as drawn, built in the buffer (or a constant text).
std::string_view menuItemLabel(const ScreenState& screen, const world::MenuItem& item, LabelBuffer& buffer);
// A text's width in the menu font as the hit test measures it.
float menuTextWidth(const ScreenState& screen, std::string_view text);

// The current page's item under a point of the 640 × 480 screen.
world::MenuHit menuItemAt(const ScreenState& screen, float x, float y);
// Down (+1) and Up (-1): wraps within the page; the slot window follows.
void moveMenuCursor(ScreenState& screen, std::int32_t step);
world::MenuCommand activateMenuItem(ScreenState& screen, const world::MenuItem& item);
// One slider step in the pending drag or key direction.
void adjustMenuSlider(ScreenState& screen);
void menuEscapeStep(ScreenState& screen);
void menuBackStep(ScreenState& screen);
// The first visible item of the slot window (0 on other pages).
std::uint64_t menuWindowFirst(const ScreenState& screen);

// The current page's item at its cursor; none beyond the page.
world::MenuHit selectedMenuItem(const ScreenState& screen);
// Whether that item is a volume or gamma slider.
bool selectedItemIsSlider(const ScreenState& screen);

// The selected slider's two 32 × 32 arrow boxes and where the arrows are drawn.
struct SliderArrows {
    float leftX = 0, leftY = 0, leftW = 0, leftH = 0;
    float rightX = 0, rightY = 0, rightW = 0, rightH = 0;
    float leftDrawX = 0, rightDrawX = 0;
    bool valid = false;
};
SliderArrows menuSliderRect(const ScreenState& screen);
// -1 inside the left box, +1 inside the right one (left and top inclusive), else 0.
std::int8_t sliderArrowAt(const SliderArrows& arrows, float x, float y);

// Whether a typed byte may join a slot name: a printable ASCII byte, or one
// from 0x80 whose menu glyph is present with a width; never a control byte.
bool slotNameByteAllowed(const ScreenState& screen, unsigned char byte);

// The menu font's glyph widths and missing-glyph advance, as the hit test measures them.
void takeMenuGlyphs(ScreenState& screen, const data::TextureFont& font);

// The pages' words ("main", "ingame" …) and the commands' ("none", "new_game",
// "resume", "quit", "save_slot", "load_slot").
std::string_view menuScreenName(MenuScreen page);
bool menuScreenNamed(std::string_view name, MenuScreen& page);
std::string_view menuActionWord(world::MenuAction action);

}  // namespace halvren::ui
