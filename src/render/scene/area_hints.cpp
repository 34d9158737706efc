/*
 * Draws two things over the scene, placed in background coordinates less the scroll: a pulsing
 * glint at the centre of areas near the party, and the rows of an open action list. The glint
 * texture is loaded on the first glint call for a view and kept in it; if that load fails, later
 * calls draw nothing and still succeed. The list pass keeps no state: it finds the row under the
 * pointer, then draws the rows from the top. A failed render call is logged and returned as an
 * error.
 */
#include "render/scene/area_hints.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "core/abilities/fighter_setup.h"
#include "data/archive/safe_path.h"
#include "data/image/texture_3df_loader.h"
#include "data/level/model_source.h"
#include "render/light_targets.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/runtime.h"
#include "world/tick/area_outline.h"
#include "world/tick/placement.h"
#include "world/interact/point_hits.h"

namespace halvren::render {

namespace {

constexpr float kGlintReach = 250.0f;
constexpr std::size_t kMaxListText = 31;

Status sdlFailed() {
    logSdlError();
    return Error::Sdl;
}

void loadGlint(world::state::LevelView& view) {
    // Set before the early returns, so a missing renderer, an unsafe name or a failed load is not
    // tried again every frame.
    view.glint_tried = 1;
    if (view.texture_source == nullptr || view.renderer == nullptr) return;
    const rules::UiEffectsRow* row = rules::currentExtraRow<rules::UiEffectsRow>();
    const std::string_view name = row != nullptr ? row->areaMarker : std::string_view("strzalki.3df");
    if (!data::isSafeRelativePath(name)) return;
    // An over-long name asks for the empty one, which is not found.
    const std::string path = data::texture3dfPath(name, 128).valueOr(std::string());
    data::TextureSource source = *view.texture_source;
    Result<data::RgbaImage> image = data::loadTexture3dfImage(source, path);
    if (!image) return;
    Result<platform::TextureHandle> texture = data::createLinearTexture(view.renderer, *image);
    if (!texture) return;
    // The texture moves into the view only after its blend mode is set; a failure up to here
    // leaves view.glint as it was.
    if (!SDL_SetTextureBlendMode(texture->get(), additiveBlendMode())) return;
    view.glint = std::move(*texture);
}

}  // namespace

Status drawHintGlints(world::state::LevelView& view, SDL_Renderer* renderer, const SceneInput& input) {
    if (view.glint_tried == 0) loadGlint(view);
    SDL_Texture* glint = view.glint.get();
    if (glint == nullptr || view.world == nullptr || !view.world->runtime) return {};
    const world::state::World& world = *view.world;
    const float t = static_cast<float>(input.clockMs) / 1000.0f;
    // s runs from 0.5 to 1: a sine of -1 gives (0 + 1) × 0.5, a sine of 1 gives (1 + 1) × 0.5. The
    // size so goes from 17 (17.5 cut) to 35 pixels, one pulse about every 1.57 seconds.
    const float s = ((std::sin(4.0f * t) + 1.0f) * 0.5f + 1.0f) * 0.5f;
    const float size = std::trunc(35.0f * s);
    // Brightness falls as the glint grows: about 0.8 of full at s = 0.5, and at s = 1 0.3 × 255 =
    // 76.5, cut to 76.
    const float c = std::clamp(std::trunc((1.0f - (s - 0.3f)) * 255.0f), 0.0f, 255.0f) / 255.0f;
    const float half = std::floor(size * 0.5f);
    SDL_SetTextureColorModFloat(glint, c, c, c);
    // Main thread only: the list is kept to spare an allocation per frame.
    static std::vector<script::runtime::ScriptObject*> party;
    core::partyHeroes(world, party);
    Status drawn;
    for (const auto& owned : world.runtime->objects) {
        script::runtime::ScriptObject& area = *owned;
        const world::state::WorldObject* engine = area.engine;
        if (engine == nullptr || engine->kind != world::state::ObjectKind::area || area.active == 0 ||
            (engine->disabled & 1u) != 0 || world::areaHintHidden(area) == 1)
            continue;
        const data::LevelArea* outline = world::findAreaOutline(world.geometry.areas, world::areaName(area));
        // The box below starts from points[0], so an outline without points must be skipped here.
        if (outline == nullptr || outline->points.empty()) continue;
        float minX = outline->points[0][0], maxX = minX, minY = outline->points[0][1], maxY = minY;
        for (const auto& p : outline->points) {
            minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
            minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
        }
        // The middle of the bounding box, not the mean of the points, cut to whole pixels: x from
        // 10 to 41 gives 25.
        const float cx = std::trunc((minX + maxX) * 0.5f), cy = std::trunc((minY + maxY) * 0.5f);
        const bool near = std::any_of(party.begin(), party.end(), [&](script::runtime::ScriptObject* hero) {
            const world::state::Vec2 at = world::screenPosOf(world, *hero);
            const float dx = at.x - cx, dy = at.y - cy;
            // Squared distances are compared, which saves the root. The limit itself is outside: a
            // hero 150 across and 200 down is exactly 250 away and does not count.
            return dx * dx + dy * dy < kGlintReach * kGlintReach;
        });
        if (!near) continue;
        const SDL_FRect target{cx - half - input.scrollX, cy - half - input.scrollY, size, size};
        if (!SDL_RenderTexture(renderer, glint, nullptr, &target)) {
            drawn = sdlFailed();
            break;
        }
    }
    // The loop leaves by break on a failed draw, so this is reached then too and the texture's
    // colour factor always goes back to 1.
    SDL_SetTextureColorModFloat(glint, 1.0f, 1.0f, 1.0f);
    return drawn;
}

Status drawActionList(const world::state::VerbPopup& list, SDL_Renderer* renderer, const SceneInput& input) {
    const float x = list.point.x, y = list.point.y;
    // The pointer is moved into background coordinates, where the list's point lies; the boxes
    // drawn below take the scroll off again.
    const float px = input.pointerX + input.scrollX, py = input.pointerY + input.scrollY;
    // Capped at the size of entries, so that a larger count cannot index past them.
    const std::size_t count = std::min<std::size_t>(list.count, list.entries.size());
    // A value of count means no row is hovered, since no k in the drawing loop reaches it.
    std::size_t hovered = count;
    for (std::size_t k = 0; k < count && hovered == count; ++k) {
        const float top = y + 14.0f * static_cast<float>(k);
        // The lower and right edges are excluded, so neighbouring rows never both match: a pointer
        // at y + 14 is on row 1, not row 0.
        if (px >= x + 8.0f && px < x + 78.0f && py >= top && py < top + 14.0f) hovered = k;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const SDL_FRect box{x + 8.0f - input.scrollX, y + 14.0f * static_cast<float>(k) - input.scrollY, 70.0f, 14.0f};
        const bool lit = k == hovered;
        if (!SDL_SetRenderDrawColor(renderer, lit ? 90 : 20, lit ? 70 : 18, lit ? 30 : 14, lit ? 230 : 220) ||
            !SDL_RenderFillRect(renderer, &box))
            return sdlFailed();
        const std::string& text = list.entries[k].text;
        // A text over 31 bytes keeps its box but is not written. A shorter one gets its closing
        // null from the zero-filled array.
        if (text.size() > kMaxListText) continue;
        std::array<char, kMaxListText + 1> line{};
        std::memcpy(line.data(), text.data(), text.size());
        if (!SDL_SetRenderDrawColor(renderer, 255, 220, 150, 255) ||
            !SDL_RenderDebugText(renderer, box.x + 4.0f, box.y + 3.0f, line.data()))
            return sdlFailed();
    }
    return {};
}

}  // namespace halvren::render
