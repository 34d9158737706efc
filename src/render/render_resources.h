#pragma once

// The renderer's shared resources: textures and models the scene draws with.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "data/level/model_source.h"
#include "platform/sdl_handles.h"

struct SDL_Renderer;

namespace halvren::render {

// What the scene's model and effect drawing works with: the renderer, the
// providers and the textures made from them. Exists only with a model source.
struct RenderResources {
    SDL_Renderer* renderer = nullptr;        // borrowed: the application's, which outlives the textures
    data::ModelSource* models = nullptr;     // borrowed
    data::TextureSource* textures = nullptr;  // borrowed
    std::unordered_map<std::string, platform::TextureHandle> textureCache;  // by texture name
    std::array<std::uint32_t, 6> blendModes{};  // SDL_BlendMode by an effect's blend kind
};

RenderResources makeRenderResources(SDL_Renderer* renderer, data::ModelSource& models, data::TextureSource& textures,
                                    const std::array<std::uint32_t, 6>& blendModes);

// Destroys every cached texture; the record then points to nothing.
void releaseRenderResources(RenderResources& resources);

}  // namespace halvren::render
