#pragma once

// The drawing context the scene's drawers share: the renderer, the model and
// texture providers, the textures made from them, and the blend modes.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/level/model.h"
#include "data/level/model_source.h"
#include "platform/sdl_handles.h"
#include "render/raster/frame_arena.h"
#include "world/state/view/level_view.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace halvren::platform {
class WorkerPool;
}

namespace halvren::render {

struct ModelCache;

// The blend modes by an effect's or a material's blend kind: 0 none,
// 1 additive, 2 alpha, 3 darken (destination × (1 − source colour)),
// 4 screen, 5 multiply, 6 alpha, 7 unset.
inline constexpr std::size_t kDrawBlendModes = 8;
using DrawBlendModes = std::array<std::uint32_t, kDrawBlendModes>;
DrawBlendModes drawBlendModes();

// One effect's frame textures; an effect that could not be loaded is kept
// with none (loaded 0) so that it is tried once.
struct CachedEffectTextures {
    std::vector<platform::TextureHandle> frames;
    std::vector<SDL_Texture*> raw;  // the frames' textures, borrowed, for the drawers' views
    std::uint8_t blendKind = 0;
    std::uint8_t loaded = 0;
};

// Made once for the run, with a model source; the caches fill on first use
// and keep a failed name as an empty entry.
struct DrawContext {
    world::state::ViewAllocator allocator = world::state::heapAllocator();
    SDL_Renderer* renderer = nullptr;         // borrowed: the application's, which outlives the textures
    data::ModelSource* models = nullptr;      // borrowed
    data::TextureSource* textures = nullptr;  // borrowed
    ModelCache* modelCache = nullptr;         // borrowed: the models by name over `models`
    platform::WorkerPool* pool = nullptr;     // borrowed: the model layer's raster bands run on it
    // The model layer's texture sets: 2 for a renderer that draws behind its
    // calls, which writing a texture read by a queued frame would wait for.
    std::uint8_t layerTextureSets = 1;
    std::unordered_map<std::string, CachedEffectTextures> effectTextures;  // by lower-cased effect name
    std::unordered_map<const data::Model*, platform::TextureHandle> modelTextures;
    std::unordered_map<std::string, platform::TextureHandle> textures3df;  // by exact texture name
    DrawBlendModes blendModes{};
    // The effect drawers' scratch for model vertices, reset once a frame.
    std::unique_ptr<raster::FrameArena> frameArena;
};

// Whether the renderer may still be drawing after its calls return: every
// one but SDL's software renderer, which draws in the call.
bool drawsBehindCalls(SDL_Renderer* renderer);

DrawContext makeDrawContext(SDL_Renderer* renderer, data::ModelSource& models, data::TextureSource& textures);

// Destroys every cached texture; the record then points to nothing.
void releaseDrawContext(DrawContext& context);

}  // namespace halvren::render
