#pragma once

// Icons named by the objects themselves: sprite sets loaded by name once and
// kept, the names that feed them, and a frame drawn with its drop shadow.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "data/archive/asset_reader.h"
#include "data/archive/asset_roots.h"
#include "data/image/texture_set.h"

struct SDL_Renderer;

namespace halvren::script::runtime {
struct ScriptObject;
}
namespace halvren::world::state {
struct World;
}

namespace halvren::ui {

inline constexpr std::size_t kIconNameBytes = 48;

// Lower-cased icon names to their sets, each read from
// "sprites/icons/<name>.spr" on first use. An icon that could not be read
// or decoded stays as an empty set, so its file is not looked for again.
struct IconCache {
    // Where icons are read: `read` when set, else the owner's roots.
    data::AssetReader read;
    data::AssetRoots* roots = nullptr;
    std::unordered_map<std::string, data::TextureSet> sets;
};

// The set of the name, loaded on first use; none for an empty name or one
// over 48 bytes.
data::TextureSet* iconSetByName(IconCache& cache, SDL_Renderer* renderer, std::string_view name);
// The stored set of a lower-cased name, or none.
data::TextureSet* findIconSprite(IconCache& cache, std::string_view loweredName);
// Releases every set.
void freeIconCache(IconCache& cache);

struct GameUi;
struct InventoryUi;
// The HUD's icons (the GameUi's cache) and the item screens' (the
// InventoryUi's), read through their owner's asset roots.
data::TextureSet* iconSpriteByName(GameUi& ui, SDL_Renderer* renderer, std::string_view name);
data::TextureSet* itemIconSpriteByName(InventoryUi& ui, SDL_Renderer* renderer, std::string_view name);

// The object's `icon` variable when it holds a text, else empty.
std::string_view iconValue(script::runtime::ScriptObject& object);
// The icon of the SkillIcon row for a weapon number (may be empty): by the
// first weapon of that number in a project's World, else by the number.
std::string_view skillIconName(world::state::World& world, std::int32_t classicId);
// The loaded text of the object's classic id, else the object's own name.
std::string_view displayNameOf(script::runtime::ScriptObject& object);

// The frame's shadow image: alpha 128, 96 or 64 where the pixel one, two or
// three rows up and columns left is opaque, only over transparent pixels of
// the frame moved three rows down; the last three rows stay clear.
data::RgbaImage iconShadowImage(const data::RgbaImage& frame);

// One frame (through its copy at the sprite upscale factor) with its
// shadow below and right of it, the shadow made once into the set's slot
// for the frame. A frame the set does not hold draws
// nothing; Sdl, logged, when a draw fails.
Status drawIconFrame(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame, float x, float y,
                     std::uint32_t upscale);

}  // namespace halvren::ui
