#pragma once

// The scene and text primitives the frame modes draw with.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "data/image/texture_set.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace halvren::ui {

struct FrameSources;
struct GameUi;

// A UI text centred on (x, y) in the game's text font.
Status drawUiText(GameUi& ui, SDL_Renderer* renderer, std::string_view text, float x, float y, float scale,
                  std::uint8_t r, std::uint8_t g, std::uint8_t b);

// The cursor at the pointer.
Status drawPointerCursor(GameUi& ui, SDL_Renderer* renderer, const FrameSources& sources);

// The level drawn over the whole target, the pointer passed on for its hover effects.
Status drawLevelScene(SDL_Renderer* renderer, const FrameSources& sources);

// The frame's texture at the sprite upscale, and that factor.
SDL_Texture* spriteTextureOf(const data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame);
std::uint32_t spriteUpscaleOf(const data::TextureSet& set, std::size_t frame);

}  // namespace halvren::ui
