#pragma once

// Small drawing and read-back operations the frame modes, the HUD and the
// run modes share.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"
#include "data/image/texture_set.h"
#include "platform/sdl_handles.h"
#include "rules/rows/material_rows.h"

struct SDL_Renderer;

namespace halvren::ui {

// A new static texture of what the current viewport shows; null when the
// read-back, its conversion or the texture fails (nothing is logged).
platform::TextureHandle captureScreenTexture(SDL_Renderer* renderer);

// Frame `frame` of the set at its own size with its top-left at (x, y). A
// frame the set does not hold draws nothing; a failed draw is Sdl, logged.
Status drawSpriteFrame(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame, float x, float y,
                       std::uint32_t upscale = 1);

// The 640 × 480 viewport of a wide frame at (margin x, 2 × margin y); a frame
// without margins keeps the viewport it has.
void setFrameViewport(SDL_Renderer* renderer, float marginX, float marginY);

// One line of the debug font on a dark box; a text of 160 bytes or more draws
// nothing. SDL failures are logged.
void drawDebugLine(SDL_Renderer* renderer, float x, float y, std::string_view text);

// One filter step over w × h ABGR8888 pixels, rows `pitch` bytes apart, in
// place; alpha is kept.
void applyPostStep(std::uint8_t* pixels, int width, int height, int pitch, const rules::PostStep& step);

// Filters what the current viewport shows through the steps, drawing the
// result back over it with `filter` (re-made only when the size changes).
// Failures leave the frame unfiltered.
void applyPostChain(SDL_Renderer* renderer, platform::TextureHandle& filter, std::span<const rules::PostStep> steps);

}  // namespace halvren::ui
