#pragma once

// What the world-objects pass keeps in a level view between frames: the
// layer cache's key, the previous upload rectangles, the frame arena, the
// depth caches, the pose cache, the overlays and the shadow buffers.

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/image/rgba_image.h"
#include "data/image/sprite.h"
#include "platform/sdl_handles.h"
#include "render/raster/frame_arena.h"
#include "render/raster/model_pose.h"
#include "render/raster/shadows.h"
#include "world/state/view/model_layer.h"
#include "world/state/world.h"

namespace halvren::render {

// The values a rendered frame is compared with the last one by.
struct LayerCacheKey {
    const void* world = nullptr;
    std::uint64_t tick = 0;
    float scroll_x = 0.0f, scroll_y = 0.0f;
    const void* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    std::uint8_t shadows = 0;
    std::uint8_t overlay_screen_open = 0;
    std::uint64_t revision = 0;
};

// How a background depth sample becomes a camera depth: intercept − scale × v / 65536.
struct DepthMapping {
    float intercept = 0.0f, scale = 0.0f, tolerance = 0.0f;
    std::uint8_t valid = 0;
};

// 0 none, 1 the isometric description, 2 a camera mapping.
enum class DepthMode : std::uint8_t { none = 0, isometric = 1, camera = 2 };

// A depth sprite read once per view; one that failed is kept with loaded 0.
struct DepthSpriteEntry {
    std::string bytes;
    std::vector<data::SpriteFrame> frames;  // views into `bytes`
    std::uint8_t loaded = 0;
};

// The last converted scene depth with what it was made from.
struct SceneDepthCache {
    std::vector<float> depth;
    const void* samples = nullptr;
    std::uint64_t sample_count = 0;
    std::uint32_t width = 0, height = 0;
    float intercept = 0, scale = 0, tolerance = 0;
    DepthMode mode = DepthMode::none;
    float scroll_x = 0, scroll_y = 0;
    std::uint8_t valid = 0;
};

// One object's pose snapshots for a model slot (4 the body, 0 to 3 its parts).
struct PoseCacheEntry {
    std::array<std::vector<raster::BoneMatrix>, 2> snapshots;
    std::uint8_t current = 0;
    std::uint8_t pending = 0;
    std::uint8_t from = 0;
    std::uint32_t look_key = 0;
    const data::Model* model = nullptr;
};

// A texture the pass overlays with, read once per view.
struct OverlayTexture {
    data::RgbaImage image;
    std::uint8_t tried = 0, loaded = 0;
};

// A second set of the layer's textures, swapped with the view's on every
// drawn frame, with the rectangles its own last upload wrote. A renderer that
// draws behind its calls (a threaded GL driver) must finish every frame that
// reads a texture before the texture is written: with two sets, the texture
// written was read two frames ago, and that frame is done.
struct SpareLayerTextures {
    platform::TextureHandle model, additive, screen;
    std::uint64_t previous_count = 0;
    std::array<world::state::RasterRect, world::state::kTileSlots> previous{};
    world::state::RasterRect previous_additive, previous_screen;
    std::uint8_t tried = 0;        // made once for the view's set; refused, not asked again
    SDL_Texture* left = nullptr;   // the view's model texture after the last swap
};

struct ObjectPassState {
    raster::FrameArena arena;

    LayerCacheKey key;
    std::uint8_t key_valid = 0;
    std::uint8_t has_content = 0;
    std::uint64_t last_drawn_tick = 0;
    std::uint8_t drawn_once = 0;  // a frame was rendered: last_drawn_tick holds
    std::uint8_t cleared_once = 0;

    // The layer the previous rectangles belong to; another one drops them.
    const void* layer_pixels = nullptr;
    std::uint32_t layer_width = 0, layer_height = 0, layer_factor = 0;
    std::uint64_t previous_count = 0;
    std::array<world::state::RasterRect, world::state::kTileSlots> previous{};
    world::state::RasterRect previous_additive, previous_screen;
    // The model layer's rectangles the last upload drew over the scene: the
    // texture is transparent outside them.
    std::vector<world::state::RasterRect> shown;
    SpareLayerTextures spare;

    // The selected hero's drawn box, background coordinates.
    world::state::ScreenBox selected_box;

    // --- depth (per view) ---
    DepthMapping walk_mapping;
    std::uint8_t walk_mapping_done = 0;
    float view_tolerance = 0.0f;
    std::uint8_t view_tolerance_done = 0;
    float shadow_residual = 0.0f;
    std::uint8_t shadow_residual_done = 0;
    SceneDepthCache scene_depth;
    std::unordered_map<std::string, DepthSpriteEntry> depth_sprites;
    // This frame's choice.
    DepthMapping mapping;
    DepthMode mode = DepthMode::none;

    // --- submission ---
    std::map<std::pair<const void*, std::uint32_t>, PoseCacheEntry> poses;
    std::unordered_map<const void*, float> freeze_levels;
    std::array<OverlayTexture, 4> freeze_textures;
    OverlayTexture shock_texture;
    std::uint8_t drawn = 0;  // this frame put something into the layer

    // --- shadows ---
    std::vector<std::uint8_t> shadow_mask;      // 512 × 512, with its coverage and spans made from:
    std::vector<raster::ShadowTriangle> mask_triangles;
    std::uint8_t mask_valid = 0;
    std::vector<std::uint8_t> shadow_coverage;  // 256 × 256
    std::array<raster::CoverageSpan, raster::kShadowCoverageSide> shadow_spans{};
    std::vector<raster::ShadowTriangle> shadow_triangles;
    std::array<raster::ShadowTile, 64> shadow_tiles{};
};

}  // namespace halvren::render
