/*
 * Uploads RGBA pictures as renderer textures and keeps them in sets of parallel vectors, where one
 * index means the same frame in each. A set is filled by decoding an asset into images and adding
 * them one by one. The opacity noted at that time later decides, together with the texture's
 * current alpha modulation, whether a frame can be drawn without blending.
 */
#include "data/image/texture_set.h"

#include "base/memory_boundary.h"
#include "base/log.h"
#include "data/archive/asset_kind.h"

namespace halvren::data {

Result<platform::TextureHandle> createTextureFromRgba(SDL_Renderer* renderer, const RgbaImage& image) {
    // SDL takes sizes and the row pitch as int. The pitch is width * 4, so the width limit is a
    // quarter: 536870911 * 4 = 2147483644 still fits.
    if (image.width > 0x7FFFFFFFu / 4 || image.height > 0x7FFFFFFFu) return Error::Sdl;
    platform::TextureHandle texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                                      static_cast<int>(image.width), static_cast<int>(image.height)));
    // The handle already owns the texture, so a failure in a later call of this chain also
    // releases it.
    if (!texture ||
        !SDL_UpdateTexture(texture.get(), nullptr, image.pixels.data(), static_cast<int>(image.width * 4)) ||
        !SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND) ||
        !SDL_SetTextureScaleMode(texture.get(), SDL_SCALEMODE_NEAREST)) {
        logSdlError();
        return Error::Sdl;
    }
    return texture;
}

Result<platform::TextureHandle> createLinearTexture(SDL_Renderer* renderer, const RgbaImage& image) {
    HV_TRY_ASSIGN(platform::TextureHandle texture, createTextureFromRgba(renderer, image));
    if (!SDL_SetTextureScaleMode(texture.get(), SDL_SCALEMODE_LINEAR)) {
        logSdlError();
        return Error::Sdl;
    }
    return texture;
}

Status addTextureToSet(TextureSet& set, SDL_Renderer* renderer, const RgbaImage& image) {
    // The texture is made before the set is touched, so a failure here changes nothing in it.
    HV_TRY_ASSIGN(platform::TextureHandle texture, createTextureFromRgba(renderer, image));
    // Room first, so that running out of memory leaves the set as it was.
    const std::size_t before = set.textures.size();
    set.textures.reserve(before + 1);
    set.sizes.reserve(before + 1);
    set.opaque.reserve(before + 1);
    if (set.keepPixels) {
        set.pixels.reserve(before + 1);
        set.upscaled.reserve(before + 1);
        set.upscaleFactors.reserve(before + 1);
        set.upscaledExtra.reserve(before + 1);
        // The copy can run out of memory too, so it is made before the first push_back. From there
        // on the vectors have room and their elements are moved in, which keeps their lengths in
        // step.
        RgbaImage copy = image;
        set.pixels.push_back(std::move(copy));
        // Empty slots keep the upscale vectors aligned with the frame indices until copies are
        // made; a factor of 0 goes with them.
        set.upscaled.push_back(nullptr);
        set.upscaleFactors.push_back(0);
        set.upscaledExtra.push_back(nullptr);
    }
    set.textures.push_back(std::move(texture));
    set.sizes.push_back({image.width, image.height});
    set.opaque.push_back(isOpaque(image) ? 1 : 0);
    return {};
}

bool isOpaque(const RgbaImage& image) {
    const std::size_t pixels = std::size_t{image.width} * image.height;
    // The buffer length is checked as well, so a picture with too few bytes counts as not opaque
    // and is not read past its end.
    if (pixels == 0 || image.pixels.size() < pixels * 4) return false;
    const std::uint8_t* p = image.pixels.data();
    std::uint8_t all = 0xFF;
    // ANDing the alpha bytes leaves 0xFF only if each of them is 0xFF; a single 254 makes the
    // result differ.
    for (std::size_t i = 0; i < pixels; ++i) all &= p[i * 4 + 3];
    return all == 0xFF;
}

bool drawsUnblended(const TextureSet& set, std::size_t frame) {
    if (frame >= set.opaque.size() || frame >= set.textures.size() || set.opaque[frame] == 0) return false;
    Uint8 alpha = 0;
    // A failed query counts as blended, the choice that draws correctly either way.
    return SDL_GetTextureAlphaMod(set.textures[frame].get(), &alpha) && alpha == 0xFF;
}

void freeTextureSet(TextureSet& set) { set = TextureSet{}; }

Result<TextureSet> loadImageOfKind(SDL_Renderer* renderer, ImageKind kind, std::string_view bytes, bool keepPixels) {
    return withMemoryBoundary([&]() -> Result<TextureSet> {
        HV_TRY_ASSIGN(std::vector<RgbaImage> images, decodeImageOfKind(kind, bytes));
        TextureSet set;
        // This must be set before the first image is added, or the kept pixels would not line up
        // with the textures.
        set.keepPixels = keepPixels;
        for (RgbaImage& image : images) {
            // On an error the local set is destroyed, taking the textures made so far with it.
            HV_TRY(addTextureToSet(set, renderer, image));
            image = RgbaImage{};  // each decoded buffer goes once its texture exists
        }
        return set;
    });
}

static ImageKind imageKindOfName(std::string_view name) {
    switch (assetKindOf(name)) {
        case AssetKind::sprite: return ImageKind::sprite;
        case AssetKind::background: return ImageKind::background;
        case AssetKind::jpeg: return ImageKind::jpeg;
        case AssetKind::depth: return ImageKind::depth;
        case AssetKind::texture: return ImageKind::texture;
        // Kinds that are not pictures go on as unsupported, which leaves it to the decoder to
        // report the error.
        case AssetKind::sound:
        case AssetKind::other: break;
    }
    return ImageKind::unsupported;
}

Result<TextureSet> loadImageAsset(SDL_Renderer* renderer, std::string_view name, std::string_view bytes,
                                  bool keepPixels) {
    return loadImageOfKind(renderer, imageKindOfName(name), bytes, keepPixels);
}

}  // namespace halvren::data
