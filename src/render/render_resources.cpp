/*
 * Fills and empties a plain record that borrows the renderer and both providers and owns only its
 * cached textures.
 */
#include "render/render_resources.h"

namespace halvren::render {

RenderResources makeRenderResources(SDL_Renderer* renderer, data::ModelSource& models, data::TextureSource& textures,
                                    const std::array<std::uint32_t, 6>& blendModes) {
    RenderResources resources;
    resources.renderer = renderer;
    resources.models = &models;
    resources.textures = &textures;
    resources.blendModes = blendModes;
    return resources;
}

void releaseRenderResources(RenderResources& resources) {
    // Cleared first: the handles must destroy their textures while the renderer is still alive.
    resources.textureCache.clear();
    resources.renderer = nullptr;
    resources.models = nullptr;
    resources.textures = nullptr;
}

}  // namespace halvren::render
