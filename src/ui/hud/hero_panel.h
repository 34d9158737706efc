#pragma once

// The hero panel: one hero's sheet sliding in from the right, in level-up
// mode with its plus and minus buttons, and the small drawing pieces it
// shares with the other screens: the glyph-sprite numbers, the list
// scrollbar and the stat bars.

#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "classic/classic_texts.h"
#include "data/image/texture_set.h"
#include "script/runtime/object.h"
#include "world/interact/screen_services.h"
#include "world/state/view/game_ui_state.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::ui {

struct GameUi;

// Frames of the panel set the drawing needs.
inline constexpr std::size_t kHeroPanelFrames = 19;
// Ticks applied in one update at most, so a long pause cannot stall a frame.
inline constexpr std::uint64_t kHeroPanelMaxTicks = 600;

// The slide by the ticks since the last update: the level-up delay, the
// steps towards the goal (a slide out ends with the panel closed) and the
// buttons' ramp. `hiddenX` is the stats window's hidden x.
void updateHeroPanel(world::state::HeroPanelState& panel, std::uint64_t tick, float hiddenX);

// Row k's text as the panel writes it, into `out` (empty when it does not fit).
std::string_view heroStatText(std::span<char> out, std::string_view label, std::uint32_t row, world::StatBar bar,
                              bool levelUp, std::int32_t increment);

// The pixels of a stat bar of 154 at most, cut to `fullWidth` (frame 1's).
std::int32_t heroStatBarWidth(world::StatBar bar, std::int32_t fullWidth);

// Updates the panel and, when open with its hero an actor, draws it; the
// texts go through the GameUi's overlay image.
Status drawHeroPanel(GameUi& ui, SDL_Renderer* renderer, world::state::World& world,
                     const classic::ClassicTextTable* table, world::state::HeroPanelState& panel, std::uint32_t upscale);

// The text centred on centreX with the glyph-sprite font (frame 1 of the
// GameUi's atlas, the hp glyph table), each glyph one pixel apart.
Status drawGlyphSpriteText(GameUi& ui, SDL_Renderer* renderer, std::string_view text, float centreX, float y,
                           std::uint32_t upscale);

struct ScrollbarGeometry {
    std::uint64_t visibleRows = 0;
    float top = 0.0f;
    float trackHeight = 0.0f;
};
// The thumb, the up arrow while scrolled and the down arrow while rows lie below.
Status drawScrollbar(const ScrollbarGeometry& geometry, SDL_Renderer* renderer, data::TextureSet& set, float x,
                     std::uint64_t first, std::uint64_t total, std::uint32_t upscale);

}  // namespace halvren::ui
