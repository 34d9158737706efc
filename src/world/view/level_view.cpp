/*
 * Builds, enters and releases the view of a level: its background picture, sprite roots, light
 * targets, walk-grid overlays and music. enterLevelView drives it, taking a view back from the
 * cache or calling loadLevelView, then resetting the camera and choosing the starting scroll.
 * Loading fills one record step by step, so a failure part-way can release what already exists.
 * The sound record shares its mixer with the rest of the program, so releasing a view takes only
 * that view's own sounds out of it. The light target hooks must be installed before a view with a
 * model source is loaded.
 */
#include "world/view/level_view.h"

#include "world/view/camera.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/log.h"
#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/archive/safe_path.h"
#include "rules/level_music.h"
#include "rules/project.h"
#include "rules/rules.h"
#include "script/runtime/runtime.h"
#include "world/levels/game_view.h"
#include "world/tick/placement.h"
#include "world/state/object_tests.h"

namespace halvren::world {

namespace {

// A path must be shorter than this. The suffix "/sprite.dat" takes 11 characters, so the longest
// level name accepted has 244.
constexpr std::size_t kArchivePathRoom = 256;

// Held in a function so that it is constructed on first use, whatever the order in which other
// statics start. Both hooks are null until they are installed.
LightTargetHooks& hooks() {
    static LightTargetHooks installed;
    return installed;
}

// Takes a sound out of the mixer's list: the last entry moves into its place.
void removeFromMixer(data::Mixer& mixer, std::uint32_t id) {
    for (std::size_t i = 0; i < mixer.playing.size(); ++i) {
        if (mixer.playing[i].id != id) continue;
        // The order of the list is not kept: taking 10 out of 10, 20, 30 leaves 30, 20. An id that
        // is not in the list changes nothing.
        mixer.playing[i] = mixer.playing.back();
        mixer.playing.pop_back();
        return;
    }
}

// Does nothing for a record that was never set up. The running list and the playing flag are
// cleared at the end, so a second call finds nothing left to remove.
void releaseLevelSound(state::LevelSound& sound) {
    if (sound.active == 0 || sound.mixer == nullptr) return;
    for (const std::uint32_t id : sound.running) removeFromMixer(*sound.mixer, id);
    if (sound.playing != 0) removeFromMixer(*sound.mixer, sound.music_id);
    sound.running.clear();
    sound.playing = 0;
}

void releaseLightTargets(state::LevelView& view) {
    // The hook runs before the record is blanked, because it needs the layers and the allocator
    // they go with.
    if (view.light_layers.present != 0 && hooks().free != nullptr) hooks().free(view.light_layers, view.allocator);
    view.light_layers = state::LightLayers{};
    view.blend_layer.reset();
    view.add_layer.reset();
    view.screen_layer.reset();
}

// Overwrites the whole record without stopping what it held, so it is called just for a new view
// or for one whose sound is inactive. A music error is logged and goes no further: the level still
// opens, in silence.
void setUpSound(state::LevelView& view, const state::World& world) {
    state::LevelSound& sound = view.sound;
    sound = state::LevelSound{};
    sound.cache = view.sound_output.audio.cache;
    sound.mixer = view.sound_output.audio.mixer;
    sound.tunables = view.sound_output.tunables;
    sound.voice_allowed = sound.tunables.dialogSoundControl ? 1 : 0;
    sound.battle_music_allowed = world.inBattle ? 1 : 0;
    // Set before the music starts, so that releaseLevelSound does its work on this record even
    // when the music fails.
    sound.active = 1;
    if (Status played = playLevelMusic(sound, world.level_name, world.battle_music_fallback); !played)
        logWarningf("music: ", errorName(played.error()));
}

// The hero's point on the background; the camera's own projection takes this place once it exists.
state::Vec2 heroScreenPoint(const state::World& world, script::runtime::ScriptObject& hero) {
    const script::runtime::Point3 at = script::runtime::positionOf(hero);
    return worldToScreen(world, at.x, at.y, at.z);
}

// NaN and infinity become 0, since clamping would let NaN through. The limit must not be negative;
// scrollLimit sees to that. With a limit of 384, -50 gives 0 and 500 gives 384.
float clampAxis(float value, float limit) {
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, 0.0f, limit);
}

// The assets folder of the loaded project folder when the World is one of its
// levels or battles; none for Vardun's levels and packages.
std::optional<std::string> projectAssetsOf(const state::World& world) {
    // An empty result makes loadInto insist on the level's sprite archive; a folder makes that
    // archive optional.
    if (world.data_source.qualifiedName.empty() || !rules::projectMode()) return std::nullopt;
    const rules::LoadedProject* project = rules::loadedProject();
    if (project == nullptr || !project->loaded || project->description.isPackage) return std::nullopt;
    return project->description.assetsFolder;
}

// Works directly in the caller's view, so an early return leaves the parts made so far where
// releaseFailedLoad can find them.
Status loadInto(state::LevelView& view, const LevelViewSources& sources, const state::World& world) {
    // 1. The background record.
    const data::DataSource& source = world.data_source;
    if (source.levelBackground != nullptr) {
        HV_TRY_ASSIGN(view.background, source.levelBackground(source.state));
        view.background_path = view.background.imagePath;
    }
    // 2. The level's sprite archive under one root over the dat folder. A
    // project folder's own assets come first, as its data source reads them,
    // and a level of the project's own needs no archive of Vardun's.
    HV_TRY_ASSIGN(const std::string archivePath, levelSpriteArchive(world.level_name));
    const std::optional<std::string> projectAssets = projectAssetsOf(world);
    if (projectAssets) view.sprite_roots.roots.emplace_back(data::FolderRoot{*projectAssets});
    // This root has to be the last one added, because the archive is opened through the back of
    // the list below.
    view.sprite_roots.roots.emplace_back(data::ArchivesRoot{sources.datFolder, {}, nullptr, 0});
    // The name becomes part of a file path, so one that is not a single path component is refused
    // before an archive is opened.
    if (!data::isSafePathComponent(world.level_name)) return Error::FileNotFound;
    auto& root = std::get<data::ArchivesRoot>(view.sprite_roots.roots.back());
    auto opened = data::openArchiveCached(root, archivePath);
    if (!projectAssets) {
        // A missing archive is reported as FileNotFound, whether the opening fails with NotFound
        // or succeeds with a null archive; other errors pass through unchanged.
        if (!opened) return opened.error() == Error::NotFound ? Error::FileNotFound : opened.error();
        if (opened.value() == nullptr) return Error::FileNotFound;
    } else if (!opened && opened.error() == Error::OutOfMemory) {
        // With project assets, running out of memory is the one archive error that stops the load.
        return Error::OutOfMemory;
    }
    // 3. The fields of the view.
    view.renderer = sources.renderer;
    // The view keeps a pointer, not a copy, so the World must outlive it or be replaced here, as
    // enterLevelView does for a cached view.
    view.world = &world;
    view.sound_output = sources.soundOutput;
    view.model_source = sources.modelSource;
    view.texture_source = sources.textureSource;
    view.allocator = sources.allocator;
    // 4. The background picture.
    if (!view.background_path.empty()) {
        HV_TRY_ASSIGN(const std::string bytes, data::readAsset(view.sprite_roots, view.background_path));
        HV_TRY_ASSIGN(view.background_textures,
                      data::loadImageAsset(view.renderer, view.background_path, bytes, false));
    }
    // 5. The light targets, only when models can be drawn.
    if (view.model_source != nullptr) {
        // Models cannot be drawn without light targets, so a model source with no create hook
        // installed fails the load.
        if (hooks().create == nullptr) return Error::NotFound;
        HV_TRY(hooks().create(view, 1, 640, 480));
    }
    // 6. The level's sound.
    if (view.sound_output.on()) setUpSound(view, world);
    // 7. The walk-grid overlays.
    const data::WalkMap* maps[2] = {&world.geometry.walkMap, &world.geometry.walkMap2};
    // Paired by index with the maps above: the first grid fills walk_overlay, the second
    // walk2_overlay.
    platform::TextureHandle* overlays[2] = {&view.walk_overlay, &view.walk2_overlay};
    for (int i = 0; i < 2; ++i) {
        if (!maps[i]->present) continue;
        const data::RgbaImage image = walkOverlayImage(*maps[i]);
        HV_TRY_ASSIGN(*overlays[i], data::createTextureFromRgba(view.renderer, image));
    }
    return {};
}

// The release order of a failed load.
void releaseFailedLoad(state::LevelView& view) {
    releaseLevelSound(view.sound);
    releaseLightTargets(view);
    data::freeTextureSet(view.background_textures);
    view.walk_overlay.reset();
    view.walk2_overlay.reset();
    data::closeAssetRoots(view.sprite_roots);
    // The releases leave plain fields such as paths and pointers behind; a blank record drops
    // those too.
    view = state::LevelView{};
}

}  // namespace

void setLightTargetHooks(const LightTargetHooks& installed) { hooks() = installed; }
const LightTargetHooks& lightTargetHooks() { return hooks(); }

Result<std::string> levelSpriteArchive(std::string_view levelName) {
    std::string path = text::cat(levelName, "/sprite.dat");
    if (path.size() >= kArchivePathRoom) return Error::NoSpaceLeft;
    return path;
}

data::RgbaImage walkOverlayImage(const data::WalkMap& map) {
    data::RgbaImage image;
    image.width = map.width;
    image.height = map.height;
    // The cast comes before the multiplication, so that the product is formed in size_t.
    const std::size_t count = static_cast<std::size_t>(map.width) * map.height;
    // Starts fully transparent; cells with none of the tested flags stay so.
    image.pixels.assign(count * 4, 0);
    // Stops at the shorter of the two counts, so a grid with fewer cells than its size claims
    // leaves the remaining pixels transparent.
    for (std::size_t i = 0; i < count && i < map.cells.size(); ++i) {
        const std::uint8_t flags = map.cells[i].flags;
        std::uint8_t* pixel = &image.pixels[i * 4];
        // These two bits win over the lowest one: flags of 3 give the magenta pixel, flags of 1
        // the fainter green.
        if ((flags & 0x6) != 0) {
            pixel[0] = 255, pixel[1] = 60, pixel[2] = 220, pixel[3] = 200;
        } else if ((flags & 0x1) != 0) {
            pixel[0] = 40, pixel[1] = 255, pixel[2] = 80, pixel[3] = 70;
        }
    }
    return image;
}

Result<state::LevelView> loadLevelView(const LevelViewSources& sources, const state::World& world) {
    state::LevelView view;
    view.renderer = sources.renderer;
    view.allocator = sources.allocator;
    // The view is declared outside the call, so what was made before a failure can still be
    // released afterwards.
    const Status loaded = withMemoryBoundary([&]() -> Status { return loadInto(view, sources, world); });
    if (!loaded) {
        releaseFailedLoad(view);
        return loaded.error();
    }
    return view;
}

Status playLevelMusic(state::LevelSound& sound, std::string_view levelName, std::string_view fallback) {
    // 1 and 2: the level's own file, its DistrictMusic track, else the fallback.
    const rules::LevelMusic candidates = rules::musicForLevel(levelName);
    const data::SoundArchive archive = data::archiveOfCategory(data::SoundCategory::music);
    bool ownFile = false;
    if (sound.cache != nullptr && sound.cache->source().findSound) {
        // Just asks whether the file exists; the sound itself is fetched once the choice is made.
        if (auto file = rules::musicFileName(levelName); file)
            ownFile = sound.cache->source().findSound(archive, *file).has_value();
    }
    std::string_view chosen = levelName;
    std::uint8_t usedFallback = 0;
    if (!ownFile) {
        // The second candidate is the track to use when the level has no file of its own. With
        // fewer than two, the fallback is taken and marked as such.
        if (candidates.count >= 2) {
            chosen = candidates.names[1];
        } else {
            chosen = fallback;
            usedFallback = 1;
        }
    }
    // 3 and 4: nothing to play is no failure.
    if (chosen.empty() || sound.cache == nullptr || sound.mixer == nullptr) return {};
    // Fetched before the current music is touched, so a missing track leaves that music playing
    // and the record unchanged.
    const data::Sound* track = sound.cache->getSound(archive, chosen, ".mp3");
    if (track == nullptr) return {};
    // 5 to 7.
    if (sound.playing != 0) {
        removeFromMixer(*sound.mixer, sound.music_id);
        // Cleared before the new sound starts: if starting fails, the record does not go on naming
        // an id that has left the mixer.
        sound.playing = 0;
    }
    HV_TRY_ASSIGN(const std::uint32_t id,
                  data::startSound(*sound.mixer, data::SoundCategory::music, *track, 1.0f, 0.0f, true));
    sound.music_id = id;
    sound.playing = 1;
    // Copied because the chosen name is a view of text this record does not own.
    sound.music_name = std::string(chosen);
    sound.music_track = sound.music_name;
    sound.flag0 = 0;
    sound.fallback = usedFallback;
    sound.flag2 = 0;
    return {};
}

// Can be run twice, since the sound lists and the light layers are emptied as they are released.
// The allocator must still be the one the layers were made with, and the other plain fields keep
// their values.
void teardownLevelView(state::LevelView& view) {
    releaseLevelSound(view.sound);
    // The renderer's caches and buffers come with the scene drawing; the layers are made here.
    view.blend_layer.reset();
    view.add_layer.reset();
    view.screen_layer.reset();
    if (view.light_layers.present != 0 && hooks().free != nullptr) hooks().free(view.light_layers, view.allocator);
    view.light_layers = state::LightLayers{};
    view.walk_overlay.reset();
    view.walk2_overlay.reset();
    data::freeTextureSet(view.background_textures);
    view.sprite_layers.clear();
    view.glint.reset();
    view.glint_tried = 0;
    data::closeAssetRoots(view.sprite_roots);
}

// A background of 1024 × 768 gives limits of 384 and 288. A smaller picture, or none, gives 0,
// which holds the scroll at the origin.
state::Vec2 scrollLimit(const state::LevelView& view, bool loaded) {
    float w = 0.0f, h = 0.0f;
    if (loaded && !view.background_textures.sizes.empty()) {
        w = static_cast<float>(view.background_textures.sizes.front().width);
        h = static_cast<float>(view.background_textures.sizes.front().height);
    }
    return {std::max(w - 640.0f, 0.0f), std::max(h - 480.0f, 0.0f)};
}

Status enterLevelView(GameView& game, const LevelViewEntry& entry, bool useCache) {
    if (!game.world) return Error::NotFound;
    state::World& world = *game.world;
    // 1. A view kept for this level, taken back.
    if (useCache && !game.view_cache.empty()) {
        if (auto found = game.view_cache.find(world.level_name); found != game.view_cache.end()) {
            // The view being replaced still owns its textures and sounds, so it is torn down
            // before the cached one is moved over it.
            if (game.view_loaded) {
                teardownLevelView(game.view);
            }
            game.view = std::move(found->second);
            // The entry is dropped once its view has moved out, so closeCachedViews does not tear
            // down a view that is now current.
            game.view_cache.erase(found);
            game.view_loaded = true;
            // The kept view may still point at the World it was loaded for. Its sound is set up
            // again only when inactive; otherwise its music carries on.
            game.view.world = &world;
            if (game.view.sound_output.on() && game.view.sound.active == 0) setUpSound(game.view, world);
        }
    }
    // 2. Else a fresh one.
    if (!game.view_loaded) {
        // The loaded flag is set after this succeeds, so a failed load leaves the game view marked
        // as not loaded.
        HV_TRY_ASSIGN(game.view, loadLevelView(entry.sources, world));
        game.view_loaded = true;
    }
    // 3. The archive list follows the view.
    HV_TRY_ASSIGN(const std::string archivePath, levelSpriteArchive(world.level_name));
    if (entry.levelArchives != nullptr && entry.archiveIndex != nullptr) {
        // Compared without regard to case. When no entry matches, the index keeps its earlier
        // value.
        for (std::size_t i = 0; i < entry.levelArchives->size(); ++i)
            if (text::equalsNoCase((*entry.levelArchives)[i], archivePath)) *entry.archiveIndex = i;
    }
    // 4 and 5: interactions and the reset.
    world.interactions_on = entry.playMode ? 1 : 0;
    // The reset also covers views from the cache and views that stayed loaded, so no zoom, pan or
    // scroll survives from an earlier visit.
    game.view.frame_link = entry.frameLink;
    game.view.follow_hero = 1;
    game.view.last_tick_time = 0;
    game.camera.zoom = 1.0f;
    game.camera.wanted_zoom = 1.0f;
    game.camera.zoom_step = 0.0f;
    game.camera.pan = state::CameraPan{};
    game.step_tick = world.tick;
    game.idle_chatter_ticks = 0;
    game.camera.scroll_x = 0.0f;
    game.camera.scroll_y = 0.0f;
    // 6. The starting scroll.
    const state::Vec2 limit = scrollLimit(game.view, game.view_loaded);
    const data::TextureSet& background = game.view.background_textures;
    // A size of 0 tells the camera step that there is no background.
    game.backgroundWidth = background.sizes.empty() ? 0 : background.sizes.front().width;
    game.backgroundHeight = background.sizes.empty() ? 0 : background.sizes.front().height;
    // A requested scroll goes before the hero and is used once: it is cleared here, so the next
    // entry looks for the hero again.
    if (game.view.pending_scroll != 0) {
        game.camera.scroll_x = clampAxis(game.view.pending_scroll_x, limit.x);
        game.camera.scroll_y = clampAxis(game.view.pending_scroll_y, limit.y);
        game.view.pending_scroll = 0;
        game.view.pending_scroll_x = game.view.pending_scroll_y = 0.0f;
    } else if (!world.selected_hero.empty() && world.runtime) {
        script::runtime::ScriptObject* hero = script::runtime::objectByName(*world.runtime, world.selected_hero);
        // An object that is no actor, or was never placed, has no useful position; the scroll then
        // stays at the origin.
        if (state::isActor(hero) && hero->engine->placed != 0) {
            const state::Vec2 at = heroScreenPoint(world, *hero);
            // Half of 640 across, and 240 less 10 down, which puts the hero 10 pixels below the
            // centre. On a background of 1024 × 768, a hero at (900, 500) asks for (580, 270) and
            // gets (384, 270).
            game.camera.scroll_x = clampAxis(at.x - 320.0f, limit.x);
            game.camera.scroll_y = clampAxis(at.y - 230.0f, limit.y);
        }
    }
    return {};
}

// Safe to call with no view loaded, as the teardown is then skipped. The camera and the World are
// left as they are.
void closeLevelView(GameView& game) {
    if (game.view_loaded) teardownLevelView(game.view);
    game.view = state::LevelView{};
    game.view_loaded = false;
    game.backgroundWidth = 0;
    game.backgroundHeight = 0;
}

void closeCachedViews(GameView& game) {
    // The release needs the mixer and allocator held in each record, so the map is cleared only
    // after the loop.
    for (auto& [name, view] : game.view_cache) teardownLevelView(view);
    game.view_cache.clear();
}

}  // namespace halvren::world
