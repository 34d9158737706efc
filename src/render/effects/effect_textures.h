#pragma once

// Effect descriptors by name (cached in the run's model cache) and the SDL
// textures of their frame images (cached in the drawing context), once per
// name for the whole run; a failed name is kept as none.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "data/level/effect_descriptor.h"
#include "render/model_cache.h"
#include "render/scene/draw_context.h"

struct SDL_Texture;

namespace halvren::render {

inline constexpr std::size_t kLongestEffectName = 64;
inline constexpr std::size_t kEffectPathBytes = 160;

// Names of 1 to 64 bytes that pass as a safe relative path; none when the
// effect has no descriptor. Keyed by the lower-cased name.
const data::EffectDescriptor* effectDescriptorByName(ModelCache& cache, std::string_view name);
// The descriptor's frame count, 1 without a descriptor: the World's hook.
std::uint32_t effectFrameCountOfSource(const void* modelCache, std::string_view name);

// An effect's frame textures as the cache holds them; count 0 draws nothing.
struct EffectTextures {
    SDL_Texture* const* textures = nullptr;
    std::size_t count = 0;
    std::uint8_t blendKind = 0;  // the descriptor's, the context blend index it draws with
    std::uint8_t loaded = 0;
    SDL_Texture* frame(std::uint32_t index) const {
        return count == 0 ? nullptr : textures[index < count ? index : index % count];
    }
};

// The empty value when the name is not 1 to 64 bytes or the effect cannot
// be loaded. Frames that cannot be read are left out; an SDL failure while
// making one discards the whole effect.
EffectTextures effectTexturesByName(DrawContext& context, std::string_view name);

// "effects/" + effect + "/" + frame, NoSpaceLeft beyond 160 bytes.
Result<std::string> effectFramePath(std::string_view effect, std::string_view frame);

// The context's blend modes by effect blend kind, as SDL takes them.
std::uint32_t contextBlendMode(const DrawContext& context, std::uint8_t index);

// Sets the texture's blend mode. The software renderer, and a renderer
// that refuses the composed additive mode, get SDL's add mode (colour ×
// texel alpha added); any other refused mode leaves the texture alpha
// blended.
void setEffectBlend(SDL_Texture* texture, std::uint32_t mode);

}  // namespace halvren::render
