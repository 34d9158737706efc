#pragma once

// The scene and text primitives the frame modes draw with.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "data/image/texture_set.h"
#include "render/scene/sprite_frames.h"

struct SDL_Renderer;

namespace halvren::ui {

struct FrameSources;
struct GameUi;

// A UI text centred on (x, y) in the message font (drawText, brightness 1,
// no blend change).
Status drawUiText(GameUi& ui, SDL_Renderer* renderer, std::string_view text, float x, float y, float scale,
                  std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The cursor at the pointer (drawCursor over the frame target).
Status drawPointerCursor(GameUi& ui, SDL_Renderer* renderer, const FrameSources& sources);

// The level drawn over the whole target, the pointer passed on for its hover effects.
Status drawLevelScene(SDL_Renderer* renderer, const FrameSources& sources);

// The frame's texture at the frame target's sprite upscale, and that factor.
render::FrameTexture spriteTextureOf(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame,
                                     const FrameSources& sources);

// The frame target's sprite upscale (1 without a frame target).
std::uint32_t spriteUpscaleOf(const FrameSources& sources);

}  // namespace halvren::ui
