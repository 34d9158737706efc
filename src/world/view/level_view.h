#pragma once

// Loading, entering and tearing down the level view of the current World, and its music.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/image/rgba_image.h"
#include "data/level/level_geometry.h"
#include "world/state/view/level_view.h"
#include "world/state/view/view_camera.h"
#include "world/state/world.h"

struct SDL_Renderer;

namespace halvren::world {

struct GameView;

// The light targets belong to the scene renderer, a floor above: it installs these at start-up.
struct LightTargetHooks {
    Status (*create)(state::LevelView& view, std::uint32_t factor, std::uint32_t baseWidth,
                     std::uint32_t baseHeight) = nullptr;
    void (*free)(state::LightLayers& layers, const state::ViewAllocator& allocator) = nullptr;
};
void setLightTargetHooks(const LightTargetHooks& hooks);
const LightTargetHooks& lightTargetHooks();

// What a view is loaded from besides the World: the App's parts.
struct LevelViewSources {
    SDL_Renderer* renderer = nullptr;
    std::string datFolder;
    state::SoundOutput soundOutput;
    const data::ModelSource* modelSource = nullptr;  // none: no light targets
    const data::TextureSource* textureSource = nullptr;
    state::ViewAllocator allocator = state::heapAllocator();
};

// The overlay picture of a walk grid: one pixel per cell.
data::RgbaImage walkOverlayImage(const data::WalkMap& map);

// Builds the view of the World: background, sprite archive, light targets
// when models can load, the level's music when sound is on, the walk-grid
// overlays. On a failure what was made is released.
Result<state::LevelView> loadLevelView(const LevelViewSources& sources, const state::World& world);

// Plays the level's own music file, else its DistrictMusic track, else the
// fallback; a missing sound plays nothing and succeeds.
Status playLevelMusic(state::LevelSound& sound, std::string_view levelName, std::string_view fallback);

// Releases everything the view owns; the caller clears the record.
void teardownLevelView(state::LevelView& view);

// "<level>/sprite.dat", or NoSpaceLeft beyond 256 bytes.
Result<std::string> levelSpriteArchive(std::string_view levelName);

// What entering a view touches beyond the game view.
struct LevelViewEntry {
    LevelViewSources sources;
    const std::vector<std::string>* levelArchives = nullptr;
    std::size_t* archiveIndex = nullptr;
    bool playMode = false;
    const void* frameLink = nullptr;
};

// Makes the view of the game view's World current (from the view cache when
// `useCache`, else freshly loaded; a loaded view stays) and puts the camera
// at its starting scroll.
Status enterLevelView(GameView& view, const LevelViewEntry& entry, bool useCache);

// The starting scroll limit of a view: the first background texture's size less 640 × 480.
state::Vec2 scrollLimit(const state::LevelView& view, bool loaded);

// The loaded view torn down and its record cleared.
void closeLevelView(GameView& view);
// Every view of the cache torn down; the cache emptied.
void closeCachedViews(GameView& view);

}  // namespace halvren::world
