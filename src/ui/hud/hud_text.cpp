/*
 * Small helpers that the HUD panels draw and move with. Text is composed in a CPU image and then
 * uploaded and stretched over the viewport, while sprite parts and digits go straight to the
 * renderer, with source rectangles scaled to the upscaled texture. SDL failures are logged once
 * here and passed up as a Status.
 */
#include "ui/hud/hud_text.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/log.h"
#include "render/scene/sprite_frames.h"
#include "rules/rows/menu_rows.h"
#include "script/runtime/runtime.h"
#include "ui/text/cached_text.h"
#include "world/state/effects/windows_row.h"

namespace halvren::ui {

// Works in 64 bits so that x + width cannot overflow. With x = -2 and width 10 on a wide sheet the
// cut is x 0, w 8, dx 2; the caller adds dx to the target so the visible part keeps its place.
GlyphCut clipGlyph(const data::FontRect& glyph, data::TextureSize sheet) {
    const std::int64_t x0 = std::max<std::int64_t>(glyph.x, 0), y0 = std::max<std::int64_t>(glyph.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t{glyph.x} + std::max(glyph.width, 0), sheet.width);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t{glyph.y} + std::max(glyph.height, 0), sheet.height);
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<float>(x0),      static_cast<float>(y0),
            static_cast<float>(x1 - x0), static_cast<float>(y1 - y0),
            static_cast<float>(x0 - glyph.x), static_cast<float>(y0 - glyph.y)};
}

Status drawOverlayImage(SDL_Renderer* renderer, platform::TextureHandle& slot, const data::RgbaImage& image) {
    HV_TRY_ASSIGN(SDL_Texture* texture, uploadImageTexture(renderer, slot, image));
    if (!SDL_RenderTexture(renderer, texture, nullptr, nullptr)) return sdlFailed();
    return {};
}

Status drawFrameColumns(data::TextureSet& set, SDL_Renderer* renderer, std::size_t frame, std::int32_t columns,
                        float x, float y, std::uint32_t upscale) {
    if (columns <= 0 || frame >= set.textures.size() || frame >= set.sizes.size()) return {};
    const render::FrameTexture texture = render::spriteFrameTexture(set, renderer, frame, upscale);
    if (texture.texture == nullptr) return {};
    const float h = static_cast<float>(set.sizes[frame].height);
    // Only the source is scaled: 30 columns at factor 2 read 60 texture pixels and still cover 30
    // on screen.
    const SDL_FRect src{0.0f, 0.0f, static_cast<float>(columns) * texture.factor, h * texture.factor};
    const SDL_FRect dst{x, y, static_cast<float>(columns), h};
    if (!SDL_RenderTexture(renderer, texture.texture, &src, &dst)) return sdlFailed();
    return {};
}

// The view points into the caller's buffer, which must outlive it, and no terminating zero is
// written.
std::string_view decimalText(std::span<char> out, std::int64_t value) {
    const auto [end, code] = std::to_chars(out.data(), out.data() + out.size(), value);
    if (code != std::errc{}) return {};
    return {out.data(), static_cast<std::size_t>(end - out.data())};
}

Status sdlFailed() {
    logSdlError();
    return Error::Sdl;
}

script::runtime::ScriptObject* actorNamed(world::state::World& world, std::string_view name) {
    if (!world.runtime) return nullptr;
    script::runtime::ScriptObject* object = script::runtime::objectByName(*world.runtime, name);
    const bool actor =
        object != nullptr && object->engine != nullptr && object->engine->kind == world::state::ObjectKind::actor;
    return actor ? object : nullptr;
}

bool slideTowards(float& x, float goal) {
    const float d = goal - x;
    // Written as a negated >= so that NaN, which fails the comparison, lands on the goal instead
    // of sliding forever.
    if (!(std::fabs(d) >= 4.0f)) {
        x = goal;
        return true;
    }
    // The distance is cut to whole pixels before the division: from 0 towards 100 the first step
    // is 100 / 6, about 16.7, and steps shrink as the goal nears.
    x += std::copysign(std::trunc(std::fabs(d)), d) / 6.0f;
    return false;
}

float hiddenStatsX() { return world::state::windowsRow().stats.from.x; }

}  // namespace halvren::ui
