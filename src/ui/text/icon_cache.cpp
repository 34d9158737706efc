/*
 * Turns an icon name into a set of textures and draws one frame of it over a soft drop shadow.
 * Names come from script values or classic rows; the cache lower-cases them and loads each file on
 * first use. The sets live inside the cache's map, so a pointer to one holds until freeIconCache
 * clears it. Shadows are built at draw time from the pixels kept at load, so the loading options
 * and the drawing code depend on each other.
 */
#include "ui/text/icon_cache.h"

#include <SDL3/SDL.h>

#include <array>
#include <cstring>
#include <new>

#include "base/log.h"
#include "base/text.h"
#include "classic/classic_texts.h"
#include "classic/object_row_cache.h"
#include "render/scene/sprite_frames.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime_types.h"
#include "script/runtime/trait_calls.h"
#include "ui/ui_assets.h"
#include "world/state/world.h"

namespace halvren::ui {

namespace {

constexpr std::string_view kIconFolder = "sprites/icons/";
constexpr std::string_view kIconExtension = ".spr";

// The icon's set: empty when the file cannot be read or decoded.
data::TextureSet loadIconSet(const IconCache& cache, SDL_Renderer* renderer, std::string_view path) {
    // With neither a reader nor roots this start value stands, and the caller gets an empty set as
    // for a missing file.
    Result<std::string> bytes = Error::NotFound;
    if (cache.read) bytes = cache.read(path);
    else if (cache.roots != nullptr) bytes = data::readAsset(*cache.roots, path);
    if (!bytes) return {};
    // The last argument keeps the decoded pixels beside the textures, because drawIconFrame builds
    // each shadow from them.
    Result<data::TextureSet> set = data::loadImageAsset(renderer, path, *bytes, true);
    if (!set) return {};
    set->shadows.resize(set->textures.size());
    return std::move(*set);
}

// Positions outside the image count as transparent, so iconShadowImage can look left of column 0.
// Signed coordinates keep c - 3 negative there instead of wrapping.
bool opaqueAt(const data::RgbaImage& image, std::int64_t row, std::int64_t column) {
    if (row < 0 || column < 0 || row >= image.height || column >= image.width) return false;
    return image.at(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row))[3] != 0;
}

}  // namespace

data::TextureSet* findIconSprite(IconCache& cache, std::string_view loweredName) {
    const auto found = cache.sets.find(std::string(loweredName));
    return found != cache.sets.end() ? &found->second : nullptr;
}

data::TextureSet* iconSetByName(IconCache& cache, SDL_Renderer* renderer, std::string_view name) {
    // The length check comes before the copy, since lowered has room for no more than 48 bytes.
    if (name.empty() || name.size() > kIconNameBytes) return nullptr;
    std::array<char, kIconNameBytes> lowered{};
    for (std::size_t i = 0; i < name.size(); ++i) lowered[i] = text::lowerAscii(name[i]);
    const std::string_view key(lowered.data(), name.size());
    if (data::TextureSet* held = findIconSprite(cache, key)) return held;
    try {
        const std::string path = text::cat(kIconFolder, key, kIconExtension);
        // A failed load is stored too, so the caller gets a pointer to an empty set rather than
        // null, and drawIconFrame draws nothing for it. Running out of memory stores nothing, so
        // the next call tries again.
        cache.sets.emplace(std::string(key), loadIconSet(cache, renderer, path));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return findIconSprite(cache, key);
}

void freeIconCache(IconCache& cache) {
    for (auto& [name, set] : cache.sets) data::freeTextureSet(set);
    cache.sets.clear();
}

data::TextureSet* iconSpriteByName(GameUi& ui, SDL_Renderer* renderer, std::string_view name) {
    // Set again on each call because releaseGameUi replaces the whole struct, which leaves the
    // pointer null.
    ui.icons.roots = &ui.roots;
    return iconSetByName(ui.icons, renderer, name);
}

data::TextureSet* itemIconSpriteByName(InventoryUi& ui, SDL_Renderer* renderer, std::string_view name) {
    ui.itemIcons.roots = &ui.roots;
    return iconSetByName(ui.itemIcons, renderer, name);
}

std::string_view iconValue(script::runtime::ScriptObject& object) {
    static script::runtime::VarNameCache icon;
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, icon, "icon");
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

std::string_view skillIconName(world::state::World& world, std::int32_t classicId) {
    classic::ObjectRowKey key{{}, {}, static_cast<std::uint32_t>(classicId)};
    if (world.runtime) {
        for (const auto& owned : world.runtime->objects) {
            script::runtime::ScriptObject& object = *owned;
            if (object.engine == nullptr || object.engine->kind != world::state::ObjectKind::weapon) continue;
            if (script::runtime::classicIdValue(object) != classicId) continue;
            // Outside a project the identity is the number alone.
            const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(*world.runtime, object);
            key = {who.className, who.name, who.classicId};
            break;
        }
    }
    return classic::pickWeaponFxRows(key).icon;
}

std::string_view displayNameOf(script::runtime::ScriptObject& object) {
    if (const classic::ClassicTextTable* table = classic::currentClassicTexts()) {
        const auto found = table->texts.find(script::runtime::classicIdValue(object));
        // An empty text counts as missing, so the object's own name shows instead of a blank.
        if (found != table->texts.end() && !found->second.empty()) return found->second;
    }
    return object.name;
}

// Row r of the result is drawn three rows lower, so it is compared with frame row r + 3. One
// opaque pixel at row 5, column 5 of a 10 by 10 frame gives alpha 128 at row 3, column 6, then 96
// at row 4, column 7 and 64 at row 5, column 8. On screen these form a diagonal tail on rows 6, 7
// and 8.
data::RgbaImage iconShadowImage(const data::RgbaImage& frame) {
    data::RgbaImage shadow;
    shadow.width = frame.width;
    shadow.height = frame.height;
    shadow.pixels.assign(frame.pixels.size(), 0);
    for (std::int64_t r = 0; r + 4 <= static_cast<std::int64_t>(frame.height); ++r) {
        for (std::int64_t c = 0; c < static_cast<std::int64_t>(frame.width); ++c) {
            if (opaqueAt(frame, r + 3, c)) continue;
            std::uint8_t alpha = 0;
            // The nearest pixel is tested first, so where several cast onto one spot the darkest
            // value wins.
            if (opaqueAt(frame, r + 2, c - 1)) alpha = 128;
            else if (opaqueAt(frame, r + 1, c - 2)) alpha = 96;
            else if (opaqueAt(frame, r, c - 3)) alpha = 64;
            shadow.at(static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(r))[3] = alpha;
        }
    }
    return shadow;
}

Status drawIconFrame(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame, float x, float y,
                     std::uint32_t upscale) {
    if (frame >= set.textures.size() || frame >= set.sizes.size() || !set.textures[frame]) return {};
    const float w = static_cast<float>(set.sizes[frame].width), h = static_cast<float>(set.sizes[frame].height);
    if (frame < set.shadows.size()) {
        platform::TextureHandle& slot = set.shadows[frame];
        if (!slot && frame < set.pixels.size()) {
            // A shadow that cannot be made is left out; the frame is still drawn.
            if (auto made = data::createTextureFromRgba(renderer, iconShadowImage(set.pixels[frame]))) slot = std::move(*made);
        }
        if (slot) {
            // Moved down only, as the shift to the right is already in the shadow's pixels. It is
            // drawn first so that the frame covers it.
            const SDL_FRect under{x, y + 3.0f, w, h};
            if (!SDL_RenderTexture(renderer, slot.get(), nullptr, &under)) {
                logSdlError();
                return Error::Sdl;
            }
        }
    }
    // The frame itself through its upscaled copy, as every sprite frame is drawn.
    const render::FrameTexture texture = render::spriteFrameTexture(set, renderer, frame, upscale);
    if (texture.texture == nullptr) return {};
    // The frame's own size, so an upscaled texture still fills the same area on screen.
    const SDL_FRect dst{x, y, w, h};
    if (!SDL_RenderTexture(renderer, texture.texture, nullptr, &dst)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

}  // namespace halvren::ui
