/*
 * Turns an effect's name into frame textures ready to draw, through two caches keyed by the
 * lower-cased name. effectTexturesByName looks in the drawing context first; on a miss it takes
 * the descriptor from effectDescriptorByName, which has its own cache in the model cache, then
 * makes an SDL texture for each readable frame and stores the set. A name that fails to load is
 * stored as an empty entry, so it costs one attempt. The returned EffectTextures only points into
 * the stored entry and owns nothing.
 */
#include "render/effects/effect_textures.h"

#include <SDL3/SDL.h>

#include <memory>
#include <utility>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/archive/safe_path.h"
#include "data/image/texture_set.h"
#include "render/light_targets.h"

namespace halvren::render {

namespace {

bool usableName(std::string_view name) {
    return !name.empty() && name.size() <= kLongestEffectName && data::isSafeRelativePath(name);
}

// The loadEffect hook is tried before the null check, so a cache with a hook works without a
// source; NotFound is left for a cache with neither.
Result<data::EffectDescriptor> loadDescriptor(const ModelCache& cache, std::string_view name) {
    if (cache.loadEffect != nullptr) return cache.loadEffect(cache.source, name);
    if (cache.source == nullptr) return Error::NotFound;
    return data::loadEffect(*cache.source, name);
}

// Every frame texture of the effect, or none at all when SDL fails on one.
Result<CachedEffectTextures> makeFrameTextures(DrawContext& context, std::string_view name,
                                               const data::EffectDescriptor& descriptor) {
    CachedEffectTextures made;
    made.blendKind = static_cast<std::uint8_t>(static_cast<std::uint8_t>(descriptor.blend) & 7u);
    const SDL_BlendMode mode = contextBlendMode(context, made.blendKind);
    // Skipped frames close up the list: of three frames with the second unreadable, index 1 is the
    // third image and index 2 wraps round to the first.
    for (const std::string& frame : descriptor.frames) {
        const Result<std::string> path = effectFramePath(name, frame);
        if (!path || !data::isSafeRelativePath(*path)) continue;
        if (context.textures == nullptr) continue;
        Result<data::RgbaImage> image = data::loadTexture3dfImage(*context.textures, *path);
        if (!image) continue;
        Result<platform::TextureHandle> texture = data::createLinearTexture(context.renderer, *image);
        image->pixels = {};
        if (!texture) return Error::Sdl;
        if (!SDL_SetTextureScaleMode(texture->get(), SDL_SCALEMODE_LINEAR)) {
            logSdlError();
            return Error::Sdl;
        }
        setEffectBlend(texture->get(), mode);
        // raw repeats the handles of frames in the same order, because EffectTextures needs a
        // plain pointer array; the two must change together.
        made.raw.push_back(texture->get());
        made.frames.push_back(std::move(*texture));
    }
    made.frames.shrink_to_fit();
    made.raw.shrink_to_fit();
    made.loaded = made.frames.empty() ? 0 : 1;
    if (made.loaded == 0) made.blendKind = 0;
    return made;
}

EffectTextures viewOf(const CachedEffectTextures& cached) {
    if (cached.loaded == 0 || cached.raw.empty()) return {};
    return {cached.raw.data(), cached.raw.size(), cached.blendKind, 1};
}

}  // namespace

const data::EffectDescriptor* effectDescriptorByName(ModelCache& cache, std::string_view name) {
    if (!usableName(name)) return nullptr;
    std::string key = text::toLowerAscii(name);
    if (auto found = cache.effects.find(key); found != cache.effects.end()) return found->second.get();
    std::unique_ptr<data::EffectDescriptor> loaded;
    const Status stored = withMemoryBoundary([&]() -> Status {
        // The loader gets the name as asked, not the key, so the first spelling used decides what
        // is loaded for that key.
        if (Result<data::EffectDescriptor> descriptor = loadDescriptor(cache, name))
            loaded = std::make_unique<data::EffectDescriptor>(std::move(*descriptor));
        // A failed name is kept too, so that it is not asked for again.
        cache.effects.emplace(std::move(key), std::move(loaded));
        return {};
    });
    if (!stored) return nullptr;
    // key was moved from above, hence the second lower-casing.
    const auto found = cache.effects.find(text::toLowerAscii(name));
    return found != cache.effects.end() ? found->second.get() : nullptr;
}

// modelCache must point to a ModelCache, as the cast cannot check it. The count includes frames
// that fail to become textures, and a descriptor with no frames gives 0, not 1.
std::uint32_t effectFrameCountOfSource(const void* modelCache, std::string_view name) {
    // The cache fills as it is asked; the World only borrows it.
    auto& cache = *static_cast<ModelCache*>(const_cast<void*>(modelCache));
    const data::EffectDescriptor* descriptor = effectDescriptorByName(cache, name);
    return descriptor != nullptr ? static_cast<std::uint32_t>(descriptor->frames.size()) : 1u;
}

// The fixed parts take 9 bytes, so a 64-byte effect name leaves 87 for the frame.
Result<std::string> effectFramePath(std::string_view effect, std::string_view frame) {
    constexpr std::string_view kRoot = "effects/";
    if (kRoot.size() + effect.size() + 1 + frame.size() > kEffectPathBytes) return Error::NoSpaceLeft;
    return text::cat(kRoot, effect, "/", frame);
}

// The mask keeps the index within eight entries: 9 reads entry 1.
std::uint32_t contextBlendMode(const DrawContext& context, std::uint8_t index) {
    return context.blendModes[index & 7u];
}

void setEffectBlend(SDL_Texture* texture, std::uint32_t mode) {
    if (texture == nullptr) return;
    // SDL's software triangle filler draws its premultiplied add (which the
    // composed additive mode is) as a plain copy; its add mode, colour ×
    // texel alpha added, is the nearest it draws.
    if (mode == static_cast<std::uint32_t>(SDL_BLENDMODE_ADD_PREMULTIPLIED)) {
        const char* name = SDL_GetRendererName(SDL_GetRendererFromTexture(texture));
        if (name != nullptr && std::string_view(name) == SDL_SOFTWARE_RENDERER) mode = SDL_BLENDMODE_ADD;
    }
    if (SDL_SetTextureBlendMode(texture, static_cast<SDL_BlendMode>(mode))) return;
    if (mode == static_cast<std::uint32_t>(additiveBlendMode()) && SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_ADD))
        return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
}

EffectTextures effectTexturesByName(DrawContext& context, std::string_view name) {
    if (!usableName(name)) return {};
    const std::string key = text::toLowerAscii(name);
    if (auto found = context.effectTextures.find(key); found != context.effectTextures.end()) return viewOf(found->second);
    CachedEffectTextures value;
    // Without a model cache the empty value is stored as well, so modelCache has to be set before
    // a name is first asked for.
    const data::EffectDescriptor* descriptor =
        context.modelCache != nullptr ? effectDescriptorByName(*context.modelCache, name) : nullptr;
    if (descriptor != nullptr && !descriptor->frames.empty()) {
        Result<CachedEffectTextures> made = withMemoryBoundary([&] { return makeFrameTextures(context, name, *descriptor); });
        if (made) value = std::move(*made);
    }
    // A key that finds no room is built again on the next request.
    EffectTextures view;
    (void)withMemoryBoundary([&]() -> Status {
        auto [at, inserted] = context.effectTextures.emplace(key, std::move(value));
        // The view comes from the stored entry, since value has been moved from and ends with this
        // call.
        view = viewOf(at->second);
        return {};
    });
    return view;
}

}  // namespace halvren::render
