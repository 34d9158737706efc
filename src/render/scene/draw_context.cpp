/*
 * Builds and empties the record the scene's drawers share. Making it fills the blend table and
 * chooses the number of layer texture sets by the renderer's name, while the caches start empty.
 * Releasing it drops the cached textures and the borrowed pointers but leaves the blend modes, the
 * allocator and the frame arena as they are.
 */
#include "render/scene/draw_context.h"

#include <SDL3/SDL.h>

#include "render/light_targets.h"

namespace halvren::render {

DrawBlendModes drawBlendModes() {
    DrawBlendModes modes{};
    modes[0] = SDL_BLENDMODE_NONE;
    modes[1] = additiveBlendMode();
    modes[2] = SDL_BLENDMODE_BLEND;
    // The alpha half keeps the destination's alpha unchanged. For colour, a source of 0.25 over
    // 0.8 leaves 0.8 × 0.75 = 0.6.
    modes[3] = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR,
                                          SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                          SDL_BLENDOPERATION_ADD);
    modes[4] = screenBlendMode();
    // The composed form of source × destination colour: SDL's software
    // renderer refuses it, and this built-in mode is the same arithmetic.
    modes[5] = SDL_BLENDMODE_MOD;
    modes[6] = SDL_BLENDMODE_BLEND;
    modes[7] = SDL_BLENDMODE_NONE;
    return modes;
}

bool drawsBehindCalls(SDL_Renderer* renderer) {
    const char* name = renderer != nullptr ? SDL_GetRendererName(renderer) : nullptr;
    // A null renderer or one without a name counts as drawing in the call, which gives one texture
    // set.
    return name != nullptr && SDL_strcmp(name, SDL_SOFTWARE_RENDERER) != 0;
}

DrawContext makeDrawContext(SDL_Renderer* renderer, data::ModelSource& models, data::TextureSource& textures) {
    DrawContext context;
    context.renderer = renderer;
    context.layerTextureSets = drawsBehindCalls(renderer) ? 2 : 1;
    context.models = &models;
    context.textures = &textures;
    context.blendModes = drawBlendModes();
    return context;
}

void releaseDrawContext(DrawContext& context) {
    // Each entry's raw pointers go together with the frames they borrow from.
    context.effectTextures.clear();
    context.modelTextures.clear();
    context.textures3df.clear();
    context.renderer = nullptr;
    context.models = nullptr;
    context.textures = nullptr;
    context.modelCache = nullptr;
    context.pool = nullptr;
}

}  // namespace halvren::render
