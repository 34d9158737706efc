#pragma once

// Sprite frames drawn at the frame's upscale factor: each frame that keeps its
// pixels gets a copy enlarged by an xBR level-2 filter, made once per factor.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/image/rgba_image.h"
#include "data/image/texture_set.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace halvren::render {

// The texture to draw and how much larger than the frame it is; the caller
// draws it into the frame's own size.
struct FrameTexture {
    SDL_Texture* texture = nullptr;
    float factor = 1.0f;
};

// Frame `frame` of the set at the upscale factor N (the frame target's
// sprite upscale): the set's own texture below 2, for a set that keeps no
// pixels, or when this factor's copy could not be made; else the copy,
// rebuilt when N changed since it was made, with the set's texture's colour,
// alpha and blend mode copied onto it on every call. No texture for a frame
// the set does not have.
FrameTexture spriteFrameTexture(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame,
                                std::uint32_t factor);

// Output pixels above this get no upscaled copy.
inline constexpr std::uint64_t kMaxUpscaledPixels = std::uint64_t{1} << 26;

// The image enlarged N times (2 to 4) by the xBR level-2 filter on
// premultiplied colours; OutOfMemory for an empty image or an output above
// kMaxUpscaledPixels.
Result<data::RgbaImage> upscaleXbr(const data::RgbaImage& image, std::uint32_t factor);

// "levels/<level>/sprites/<sprite>.<extension>", none past 255 bytes.
std::optional<std::string> levelSpritePath(std::string_view level, std::string_view sprite,
                                           std::string_view extension);

}  // namespace halvren::render
