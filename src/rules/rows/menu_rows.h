#pragma once

// The main menu's assets and layout, the sliding windows and the battle
// panel's buttons. Positions are in the 640 × 480 logical frame.

#include <cstdint>
#include <string_view>

#include "rules/rows/extra_slots.h"
#include "rules/rows/row_spec.h"
#include "rules/rules.h"

namespace halvren::rules {

// The tunable of that name when the table has one, else the default.
struct TunableInt {
    std::string_view name;
    std::int32_t fallback = 0;
};

struct WindowPlace {
    RowVec2 at;
    RowVec2 from;
    RowVec2 size;
};

struct MainMenuRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::MainMenu;
    std::string_view model, anim, light, circle, flare, lens, lens2, arrow, cursor, font, glow;
    TunableInt startY;
    TunableInt hSpace;
};

struct WindowsRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::Windows;
    WindowPlace skills;
    RowVec2 skillsInventory;
    WindowPlace stats;
    RowVec2 statsInventory;
    RowVec2 levelUp;
};

// The named buttons; the hero portraits 0 to 63 are 16 plus the slot.
enum class PanelButton : std::uint8_t {
    inventory = 0, give = 1, hand = 2, short_list = 3, push = 4, defend = 5, turn = 6, end_turn = 7, skills = 8,
    stats = 9, portrait0 = 16,
};
inline constexpr int panelPortraitSlots = 64;
inline constexpr float panelTop = 412;  // the panel's top edge on the frame

struct PanelPress {
    std::int32_t frame = 0;
    float dx = 0;
};

struct PanelRect {
    float left = 0, top = 0, right = 0, bottom = 0;
};

struct PanelPlaceRow {
    static constexpr ExtraSlot extraSlot = ExtraSlot::PanelPlace;
    std::string_view hint;
    PanelPress pressed;
    bool hasPressed = false;
    PanelRect rect;
    RowVec2 shutter;
    bool hasShutter = false;
    PanelButton button = PanelButton::inventory;
};

// An integer literal (no tunable), or Tag(name = "...", d = n); 17 else.
Result<TunableInt> readTunableInt(const ExprNode& node, RowError& code);
// Tag(at = [x, y], from = [x, y], size = [w, h]), all three required.
Result<WindowPlace> readWindowPlace(const ExprNode& node, RowError& code);
// A button word or string: the named buttons exactly, or "portrait" in any
// case with a slot number (6 past 63, 7 for anything else).
Result<PanelButton> readPanelButton(const ExprNode& node, RowError& code);

const RowWordTable& panelButtonWords();



}  // namespace halvren::rules
