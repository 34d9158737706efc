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
#include "world/state/view/model_layer.h"
#include "world/state/view/overlay_state.h"

struct SDL_Renderer;

// The scene renderer's records a view points to; only the renderer reads them.
namespace halvren::render {
struct DrawContext;
struct TextFont;
struct ObjectPassState;
}  // namespace halvren::render

namespace halvren::world::state {

struct World;

// The App's sound outlet, copied into each view: the audio output and the
// sound director's settings from the start tunables.
struct SoundOutput {
    data::AudioOutput audio;
    data::SoundTunables tunables;
    bool on() const { return audio.soundOn && audio.mixer != nullptr; }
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

// The model layer grew out of the light layers.
using LightLayers = ModelLayer;

inline constexpr std::uint64_t kLightMapBytes = 256 * 256 * 4;

// Looks a name up by a string_view without making a string of it.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using SpriteLayerCache = std::unordered_map<std::string, data::TextureSet, NameHash, std::equal_to<>>;

// The world-objects pass's state of a view (its caches and the last frame's
// upload), which the renderer makes on first use and frees with the view.
struct ObjectPassHolder {
    render::ObjectPassState* state = nullptr;
    void (*destroy)(render::ObjectPassState*) = nullptr;

    ObjectPassHolder() = default;
    ObjectPassHolder(ObjectPassHolder&& other) noexcept { *this = std::move(other); }
    ObjectPassHolder& operator=(ObjectPassHolder&& other) noexcept {
        if (this != &other) {
            reset();
            state = std::exchange(other.state, nullptr);
            destroy = std::exchange(other.destroy, nullptr);
        }
        return *this;
    }
    ObjectPassHolder(const ObjectPassHolder&) = delete;
    ObjectPassHolder& operator=(const ObjectPassHolder&) = delete;
    ~ObjectPassHolder() { reset(); }
    void reset() {
        if (state != nullptr && destroy != nullptr) destroy(state);
        state = nullptr;
        destroy = nullptr;
    }
};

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
    // --- the scene's frame: set before each frame, and the scene's own caches ---
    render::DrawContext* draw_context = nullptr;      // the run's; none without models
    const render::TextFont* combat_font = nullptr;    // none: no combat texts drawn
    std::uint8_t hover_suppressed = 0, targeting_mode = 0, overlay_screen_open = 0;
    // Sprites by lower-cased name; an empty set is a load that failed and is not retried.
    SpriteLayerCache sprite_layers;
    platform::TextureHandle glint;
    std::uint8_t glint_tried = 0;
    ObjectPassHolder objects_pass;
    // The battle overlays' hover and reach, the grid lines, the facing arrows' texture.
    OverlayState overlays;
    // The frame images of the effects the model layer draws, by lower-cased
    // name; an empty list is an effect without loadable frames.
    std::unordered_map<std::string, std::vector<data::RgbaImage>> effect_frames;
};

}  // namespace halvren::world::state
