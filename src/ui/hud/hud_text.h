#pragma once

// What the HUD's panels share: the overlay image drawn over the frame, glyph
// rectangles cut to their sheet, numbers into small buffers, the stats
// window's hidden x.

#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "data/image/rgba_image.h"
#include "data/image/texture_font.h"
#include "data/image/texture_set.h"
#include "platform/sdl_handles.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::ui {

// A glyph's rectangle cut to its sheet; dx, dy where the cut starts inside
// the glyph. Empty (w or h 0) when nothing of it lies on the sheet.
struct GlyphCut {
    float x = 0, y = 0, w = 0, h = 0;
    float dx = 0, dy = 0;
};
GlyphCut clipGlyph(const data::FontRect& glyph, data::TextureSize sheet);

// The image uploaded into the slot and drawn over the whole viewport.
Status drawOverlayImage(SDL_Renderer* renderer, platform::TextureHandle& slot, const data::RgbaImage& image);

// The left `columns` pixels of a frame (its full height) at (x, y), through
// its upscaled copy; nothing for none or a frame the set lacks.
Status drawFrameColumns(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame, std::int32_t columns,
                        float x, float y, std::uint32_t upscale);

// The signed decimal into the buffer; empty when it does not fit.
std::string_view decimalText(std::span<char> out, std::int64_t value);

// Logs SDL's error; Error::Sdl.
Status sdlFailed();

// The World's object of that name when it is an actor; none otherwise.
script::runtime::ScriptObject* actorNamed(world::state::World& world, std::string_view name);

// One slide step of a panel towards `goal`: within 4 it lands there (true),
// else it moves a sixth of the whole distance. NaN lands too.
bool slideTowards(float& x, float goal);

// The x of the stats window's hidden place (the loaded Windows row while
// current, else the built-in 700).
float hiddenStatsX();

}  // namespace halvren::ui
