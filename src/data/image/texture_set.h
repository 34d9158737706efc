#pragma once

// Renderer textures made from RGBA pictures, with their sizes.

#include <cstdint>
#include <string_view>
#include <vector>

#include <SDL3/SDL.h>

#include "base/result.h"
#include "data/image/image_decode.h"
#include "data/image/rgba_image.h"
#include "platform/sdl_handles.h"

namespace halvren::data {

struct TextureSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Renderer textures with their sizes, optionally with their pixels so that
// upscaled copies can be rebuilt. The handles own the textures; owners still
// free a set with freeTextureSet while the renderer exists, since the
// renderer's end takes its textures with it.
struct TextureSet {
    std::vector<platform::TextureHandle> textures;
    std::vector<TextureSize> sizes;
    std::vector<RgbaImage> pixels;
    std::vector<platform::TextureHandle> upscaled;
    std::vector<std::uint8_t> upscaleFactors;
    std::vector<platform::TextureHandle> upscaledExtra;
    // Drop shadows of the frames, made on first draw; a set without slots
    // draws none.
    std::vector<platform::TextureHandle> shadows;
    // 1 where every pixel of the frame is opaque: it may be drawn unblended.
    std::vector<std::uint8_t> opaque;
    bool keepPixels = false;

    bool empty() const { return textures.empty(); }
};

// A static ABGR8888 texture (bytes R, G, B, A) with alpha blending and
// nearest scaling; Sdl, logged, on failure.
Result<platform::TextureHandle> createTextureFromRgba(SDL_Renderer* renderer, const RgbaImage& image);
// The same with linear scaling.
Result<platform::TextureHandle> createLinearTexture(SDL_Renderer* renderer, const RgbaImage& image);

// Adds a texture of the image (which stays the caller's), noting whether it
// is opaque; on failure the set is as it was.
Status addTextureToSet(TextureSet& set, SDL_Renderer* renderer, const RgbaImage& image);
void freeTextureSet(TextureSet& set);

// Every alpha byte is 255 (an empty image is not opaque).
bool isOpaque(const RgbaImage& image);
// The frame's texture draws as alpha blending would draw it with no blending:
// the frame is opaque and its texture's alpha is not modulated.
bool drawsUnblended(const TextureSet& set, std::size_t frame);

// Decodes an image of a known kind into a set of textures.
Result<TextureSet> loadImageOfKind(SDL_Renderer* renderer, ImageKind kind, std::string_view bytes, bool keepPixels);

// Decodes an image asset by the kind its name says (sounds and unknown kinds
// are UnsupportedResource). The bytes stay the caller's.
Result<TextureSet> loadImageAsset(SDL_Renderer* renderer, std::string_view name, std::string_view bytes,
                                  bool keepPixels);

}  // namespace halvren::data
