#pragma once

// The level view: the presentation record of the current location, its sound and its raster layers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "data/archive/asset_roots.h"
#include "data/image/texture_set.h"
#include "data/level/level_background.h"
#include "data/level/model_source.h"
#include "data/sound/audio_output.h"
#include "platform/sdl_handles.h"

struct SDL_Renderer;

namespace halvren::world::state {

struct World;

// The App's sound outlet, copied into each view: the audio output and the
// sound director's settings from the start tunables.
struct SoundOutput {
    data::AudioOutput audio;
    data::SoundTunables tunables;
    bool on() const { return audio.soundOn && audio.mixer != nullptr; }
};

// Where a view's long-lived buffers come from; the default is the heap. A
// null answer is a failed allocation; `zeroed` asks for zero bytes.
struct ViewAllocator {
    void* (*allocate)(void* context, std::uint64_t bytes, std::uint64_t align, bool zeroed) = nullptr;
    void (*release)(void* context, void* pointer, std::uint64_t bytes, std::uint64_t align) = nullptr;
    void* context = nullptr;
};
ViewAllocator heapAllocator();

// A buffer of a view's allocator, with the size and alignment it was made
// with. A move leaves the source empty, so that a view moved into the cache
// and its cleared source never both hold the buffer.
struct ViewBuffer {
    void* data = nullptr;
    std::uint64_t bytes = 0;
    std::uint64_t align = 1;

    ViewBuffer() = default;
    ViewBuffer(void* d, std::uint64_t b, std::uint64_t a) : data(d), bytes(b), align(a) {}
    ViewBuffer(ViewBuffer&& other) noexcept { *this = std::move(other); }
    ViewBuffer& operator=(ViewBuffer&& other) noexcept {
        data = std::exchange(other.data, nullptr);
        bytes = std::exchange(other.bytes, 0);
        align = std::exchange(other.align, 1);
        return *this;
    }
    ViewBuffer(const ViewBuffer&) = delete;
    ViewBuffer& operator=(const ViewBuffer&) = delete;
};

// The level's sound state.
struct SoundEmitter {
    std::uint32_t id = 0;
    std::uint8_t countdown = 0;
};

struct LevelSound {
    data::SoundCache* cache = nullptr;
    data::Mixer* mixer = nullptr;
    std::unordered_set<std::uint32_t> running;  // ids of the sounds started for this level
    std::string music_name;   // the two name fields playLevelMusic sets alike
    std::string music_track;
    data::SoundTunables tunables;
    std::uint32_t music_id = 0;
    std::uint8_t playing = 0;
    std::uint8_t flag0 = 0, fallback = 0, flag2 = 0;  // cleared when a track starts
    std::uint8_t active = 0;

    // --- the sound director: music_name is the level's music, music_track the current one ---
    std::uint8_t voice_allowed = 1;
    std::uint8_t battle_music_allowed = 0;
    std::uint8_t music_one_shot = 0;
    std::uint8_t enemy_music = 0;
    std::string resume_name;
    std::uint8_t stop_pending = 0;
    std::uint64_t stop_tick = 0;
    std::uint32_t voice_id = 0;
    std::uint8_t voice_playing = 0;
    std::string voice_name;
    std::uint8_t fade_set = 0;
    std::uint64_t fade_start = 0;
    // By level object; kept across frames so that a loop starts once.
    std::unordered_map<const void*, SoundEmitter> emitters;
    // Each start and stop, as the driver prints them; empty: none.
    std::function<void(std::string_view)> trace;
};

// One entry of the column or row table: the light map cells i0 and i1 and the weight between them.
struct LightTableEntry {
    float u = 0.0f;
    float f = 0.0f;
    std::uint32_t i0 = 0;
    std::uint32_t i1 = 0;
};

struct PixelLayer {
    ViewBuffer buffer;  // width × height RGBA
    std::uint32_t width = 0, height = 0;
};

struct LayerRect {
    std::int32_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;  // all bits set: empty
};

struct SceneLights {
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    float directional_color[3] = {0.0f, 0.0f, 0.0f};
};

// The software raster layers the scene renderer draws into.
struct LightLayers {
    PixelLayer colour;
    ViewBuffer depth;  // floats, +infinity
    ViewBuffer downsample;  // base buffer A, only at a factor above 1
    std::uint32_t downsample_width = 0, downsample_factor = 0;
    std::uint8_t downsample_on = 0;
    LayerRect merged;
    const data::TextureSource* texture_source = nullptr;
    SceneLights lights;
    ViewBuffer light_map;  // 256 × 256 × 4
    PixelLayer additive;
    PixelLayer screen;
    ViewBuffer base_b;
    ViewBuffer columns;  // LightTableEntry, one per target column
    ViewBuffer rows;     // one per target row
    std::uint32_t scale = 0;
    std::uint8_t shadow_debug = 0, add_drawn = 0, screen_drawn = 0;
    std::uint8_t present = 0;
};

inline constexpr std::uint64_t kLightMapBytes = 256 * 256 * 4;

// A level view. Every field starts at its load value; a cleared view is a
// default one.
struct LevelView {
    SDL_Renderer* renderer = nullptr;
    std::string background_path;
    data::LevelBackground background;
    const World* world = nullptr;
    data::AssetRoots sprite_roots;
    data::TextureSet background_textures;
    std::uint64_t last_tick_time = 0, last_frame_time = 0;
    platform::TextureHandle screen_layer;
    platform::TextureHandle walk_overlay, walk2_overlay;
    LevelSound sound;
    SoundOutput sound_output;
    platform::TextureHandle add_layer;
    const void* frame_link = nullptr;
    const data::ModelSource* model_source = nullptr;
    const data::TextureSource* texture_source = nullptr;
    std::uint64_t lists_word = 0;  // 1 once light targets were made
    platform::TextureHandle blend_layer;
    ViewAllocator allocator = heapAllocator();
    LightLayers light_layers;
    std::uint32_t scale = 1;
    float pending_scroll_x = 0.0f, pending_scroll_y = 0.0f;
    std::uint8_t pending_scroll = 0;
    LayerRect add_dirty, screen_dirty;
    std::uint32_t target_rect[4] = {0, 0, 0, 0};
    std::uint32_t base_width = 640;
    float model_scale = 1.0f;
    std::uint8_t layer_cache = 1;
    std::uint8_t no_depth = 0, shadow_debug = 0;
    std::uint32_t base_height = 480;
    std::uint8_t walk_layer = 0;  // 0 none, 1 the first walk grid, 2 the second
    std::uint8_t hud = 1, draw_shadows = 1, cells = 0, areas = 0, objects = 1, stopped = 0, follow_hero = 1;
};

}  // namespace halvren::world::state
