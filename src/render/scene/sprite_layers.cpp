/*
 * Draws a level's animated objects as flat images, each at its current frame. drawSpriteLayers
 * walks the runtime's object list, passes each object through qualifies, and gets its images from
 * spriteLayer, which loads them on first use and keeps them in the view's sprite_layers. A failed
 * load is stored there as an empty set, which the draw loop skips without reading the file again.
 */
#include "render/scene/sprite_layers.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>

#include "base/error.h"
#include "base/log.h"
#include "base/memory_boundary.h"
#include "data/archive/safe_path.h"
#include "render/scene/sprite_frames.h"
#include "script/runtime/runtime.h"
#include "world/view/model_services.h"
#include "world/state/world.h"

namespace halvren::render {

namespace {

// drawn must be exactly 1, and only the lowest bit of disabled counts: 2 still passes, 3 does not.
bool qualifies(const script::runtime::ScriptObject& object) {
    using world::state::ObjectKind;
    const world::state::WorldObject* engine = object.engine;
    return engine != nullptr && (engine->kind == ObjectKind::anim || engine->kind == ObjectKind::active_anim) &&
           object.active != 0 && (engine->disabled & 1u) == 0 && engine->drawn == 1;
}

Result<data::TextureSet> loadSpriteLayer(world::state::LevelView& view, SDL_Renderer* renderer,
                                         std::string_view name, const std::string& path) {
    // A name that would leave the level's folder is one the level does not have.
    if (!data::isSafeRelativePath(name)) return Error::NotFound;
    HV_TRY_ASSIGN(const std::string bytes, data::readAsset(view.sprite_roots, path));
    return data::loadImageAsset(renderer, path, bytes, true);
}

}  // namespace

data::TextureSet* spriteLayer(world::state::LevelView& view, SDL_Renderer* renderer, std::string_view name) {
    if (name.empty() || name.size() > kMaxSpriteName) return nullptr;
    std::array<char, kMaxSpriteName> lower{};
    // Only A to Z are folded, whatever the locale, so Torch and torch share one entry.
    std::transform(name.begin(), name.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
    });
    const std::string_view key(lower.data(), name.size());
    // The cache is asked before the world, so a layer already loaded is returned even while the
    // view has no world.
    if (auto found = view.sprite_layers.find(key); found != view.sprite_layers.end()) return &found->second;
    if (view.world == nullptr) return nullptr;
    // The path keeps the caller's spelling; only the cache key is lower case.
    const std::optional<std::string> path = levelSpritePath(view.world->level_name, name, "spr");
    if (!path) return nullptr;
    Result<data::TextureSet> loaded = loadSpriteLayer(view, renderer, name, *path);
    if (!loaded) logWarningf("sprite ", name, ".spr: ", errorName(loaded.error()));
    data::TextureSet set = loaded ? std::move(*loaded) : data::TextureSet{};
    data::TextureSet* stored = nullptr;
    // Out of memory for the key skips the object this frame only.
    (void)withMemoryBoundary([&]() -> Status {
        stored = &view.sprite_layers.emplace(std::string(key), std::move(set)).first->second;
        return {};
    });
    return stored;
}

Status drawSpriteLayers(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    if (view.world == nullptr || !view.world->runtime) return {};
    const auto& objects = view.world->runtime->objects;
    // Running from the back lets objects earlier in the list cover later ones.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        script::runtime::ScriptObject& object = **it;
        if (!qualifies(object)) continue;
        data::TextureSet* found = spriteLayer(view, renderer, world::spriteValue(object));
        if (found == nullptr || found->textures.empty()) continue;
        data::TextureSet& set = *found;
        const std::size_t count = std::min(set.textures.size(), set.sizes.size());
        if (count == 0) continue;
        const std::int32_t wanted = world::frameValue(object);
        // With 4 frames, -3 gives 0, 2 gives 2 and 9 gives 3. The test for zero or less comes
        // before the cast, which would turn a negative number into a huge one and so pick the last
        // frame.
        const std::size_t frame =
            wanted <= 0 ? 0 : std::min(static_cast<std::size_t>(wanted), count - 1);
        const FrameTexture texture = spriteFrameTexture(set, renderer, frame, input.spriteUpscale);
        if (texture.texture == nullptr) continue;
        // The size comes from the set, not from the texture, so an enlarged copy fills the same
        // area as the frame itself.
        const SDL_FRect target{static_cast<float>(world::posXValue(object)) - input.scrollX,
                               static_cast<float>(world::posYValue(object)) - input.scrollY,
                               static_cast<float>(set.sizes[frame].width), static_cast<float>(set.sizes[frame].height)};
        // A failed draw ends the pass and leaves the remaining objects undrawn, while an object
        // without an image is only passed over.
        if (!SDL_RenderTexture(renderer, texture.texture, nullptr, &target)) {
            logSdlError();
            return Error::Sdl;
        }
    }
    return {};
}

}  // namespace halvren::render
