#pragma once

// The small drawing operations the scene and the screens share: a text in a
// texture font centred on a point, the same faded, a floating combat text
// over its world point, a text in the menu font, and the mouse cursor. Each
// draws into the current render target; a failed draw is logged and is Sdl.

#include <SDL3/SDL.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "data/image/texture_font.h"
#include "data/image/texture_set.h"
#include "render/frame_target.h"
#include "world/state/effects/text_effect.h"
#include "world/state/world.h"

namespace halvren::render {

struct TextColour {
    float r = 1.0f, g = 1.0f, b = 1.0f;  // 0 to 1
};

// A texture font: glyph rectangles with their advances over two atlas pages
// (page 0 is needed to draw anything; a missing page 1 falls back to it).
struct TextFont {
    std::array<SDL_Texture*, 2> pages{};  // borrowed
    data::FontRects glyphs{};
    std::array<std::uint8_t, 256> pageOf{};  // bit 0 per byte value
};

// The text centred on (x, y), all glyphs hanging from one top line; a
// capital without a glyph of its own takes its lower-case letter's, and a
// byte with neither leaves a gap of 14 × scale. With `setBlend` both pages
// draw in `mode`; colour × brightness modulates them. The pages' blend mode
// and colour are put back afterwards, also after a failed glyph.
Status drawText(const TextFont& font, SDL_Renderer* renderer, std::string_view text, float x, float y, float scale,
                TextColour colour, float brightness, SDL_BlendMode mode, bool setBlend);

// drawText at an alpha clamped to 0 .. 1 (NaN: 1), alpha-blended.
Status drawTextFaded(const TextFont& font, SDL_Renderer* renderer, std::string_view text, float x, float y,
                     float scale, TextColour colour, float alpha);

// A floating combat text as it is drawn: what the world's text record holds
// at this tick.
struct CombatText {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float scale = 1.0f;
    std::int32_t wait = 0;  // drawn only at 0
    float alpha = 0.0f;
    float rise = 0.0f;      // screen pixels risen
    std::string_view text;  // at most 32 bytes
    std::array<std::uint8_t, 3> colour{};
    std::uint8_t colourMode = 0;  // 0 white at alpha, 1 white toward the colour, 2 the colour, else the colour at alpha
};

// The text record's state as the drawing reads it: its phase is the colour
// mode, its alpha rises and falls with the phase, its rise counts the ticks
// since it began to hold.
CombatText combatTextOf(const world::state::TextEffect& effect);

// The text over its world point raised by the level's actor scale ×
// `teff_height`, projected, minus the offset (the scene's scroll); one that
// would hang less than 80 pixels below the top grows down from y 50 instead.
Status drawCombatText(const world::state::World& world, SDL_Renderer* renderer, const TextFont& font,
                      const CombatText& text, float offsetX, float offsetY);

// A text in the menu font, centred on x with the line three quarters down the
// glyphs at y; every byte is looked up lower-cased. Glyphs grow by `scale`
// but advance by their unscaled width − 6. The pages keep the colour and
// blend mode it sets.
Status drawMenuText(const data::TextureFont& font, SDL_Renderer* renderer, std::string_view text, float x, float y,
                    float scale, std::array<std::uint8_t, 3> colour, SDL_BlendMode mode);

// The pointer's sprite and what the cursor chooser set for this frame.
struct Cursor {
    data::TextureSet* sprite = nullptr;  // borrowed
    std::uint64_t kind = 0;              // the frame to show; back to 0 once drawn
    std::uint8_t mode = 0;               // 0 plain, 1 an item on the pointer, 2 aiming in battle
};

// The cursor's frame at the pointer (play-view pixels), over the whole frame
// target; the viewport then returns to the 640 × 480 area at the margins.
Status drawCursor(Cursor& cursor, SDL_Renderer* renderer, float x, float y, const FrameTarget& frame);

}  // namespace halvren::render
