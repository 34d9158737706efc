#pragma once

// The game screen's transient UI state the keys, the pointer and the battle
// panel change: the panel's hovered and pressed buttons, the game-over
// question, the quick item list, the hero panel, the post-battle hero card
// and the stats popup.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "world/state/effects/popup_texts.h"
#include "world/state/effects/text_effect.h"

namespace halvren::world::state {

struct PanelButtonState {
    std::uint8_t id = 0;
    std::uint8_t on = 0;  // hovered: found; pressed: armed
};

// The quick item list of the battle HUD: four rows of the selected hero's backpack.
struct QuickItemList {
    std::uint32_t first_row = 0;
    std::uint8_t open = 0;
    std::uint8_t give_mode = 0;
    std::uint8_t drag = 0;  // its scrollbar's thumb is held
};

inline constexpr std::size_t kHeroPanelRows = 7;

// One hero panel's slide and its level-up points: the play view's (the
// portrait's double click, the stats button, the level-up sheet) and the
// inventory's, pinned beside the backpack.
struct HeroPanelState {
    std::string hero;
    std::uint64_t last_tick = 0;  // the World tick of the last update
    float x = 0.0f, y = 0.0f;
    float target_x = 0.0f;  // where a slide in stops
    std::uint8_t sliding_in = 0;  // towards target_x; cleared to make it leave
    std::uint8_t shown = 0;  // open
    std::uint8_t slides = 0;
    std::uint8_t level_up = 0;
    std::uint8_t points_open = 0;  // cleared when a slide out ends
    std::int32_t points = 0;
    std::array<std::int32_t, kHeroPanelRows> added{};  // the points put into each row
    std::int32_t delay = 0;  // ticks to wait in level-up mode
    float ramp = 0.0f;  // the plus and minus buttons' animation, drawn from 0, up to 5
};

// The card shown after a won battle.
struct HeroCard {
    std::uint32_t first_row = 0;
    std::uint8_t open = 0;
    std::uint8_t closed = 0;
    std::uint8_t drag = 0;
};

// The hover label's suffix in its own colour, left by an item's label and
// cleared by the HUD's hover text.
struct HoverSuffix {
    std::array<char, 32> bytes{};
    std::uint8_t length = 0;
    std::array<std::uint8_t, 3> colour{};
    std::string_view text() const { return {bytes.data(), length}; }
};

// The turn banner of a battle: the phase last seen (none yet at a battle's
// start, so its first phase shows no banner) and the banner running, stepped
// once per world tick since its last step.
struct TurnBanner {
    TextEffect text;
    std::uint64_t last_step_tick = 0;
    std::uint8_t last_phase = 0;  // the low 3 bits of the phase
    std::uint8_t phase_seen = 0;
    std::uint8_t active = 0;
};

struct GameUiState {
    PanelButtonState hovered;
    HoverSuffix hover_suffix;
    // The cursor sprite's frame and its mode (0 plain, 1 using an item, 2 pushing).
    std::uint64_t cursor_kind = 0;
    std::uint8_t cursor_mode = 0;
    PanelButtonState pressed;
    // The game-over question: up while its background is captured.
    std::uint8_t game_over_up = 0;
    std::uint8_t game_over_requested = 0;
    std::uint8_t game_over_answer = 0;  // 0 the first (yes), 1 the second
    QuickItemList quick_list;
    // The play view's hero panel (the portrait's double click, the stats
    // button, the level-up sheet) and the inventory's own.
    HeroPanelState hero_panel;
    HeroPanelState inventory_panel;
    HeroCard hero_card;
    // The first row of the skills panel's list, which the wheel scrolls.
    std::uint32_t skills_first_row = 0;
    // Each hero's first row of the quick item list, by name.
    std::vector<std::pair<std::string, std::uint32_t>> list_rows;
    TurnBanner turn_banner;
};

}  // namespace halvren::world::state
