/*
 * Draws text in two kinds of font, and the cursor. Combat text runs from combatTextOf, which turns
 * an effect into a plain record, through drawCombatText, which picks colour and place, to
 * drawTextFaded, drawText and drawGlyphs. Colour, alpha and blend mode are set on the font's
 * shared page textures, so drawText and drawTextFaded reset them after drawing, also when a glyph
 * fails. drawMenuText leaves its colour and mode on the pages, and drawCursor changes the
 * renderer's viewport.
 */
#include "render/scene/text_draw.h"

#include <algorithm>
#include <cmath>

#include "app/config/tuning.h"
#include "base/log.h"
#include "render/scene/sprite_frames.h"
#include "world/view/model_services.h"
#include "world/state/view/projected_point.h"

namespace halvren::render {

namespace {

constexpr float kMissingAdvance = 14.0f;
constexpr config::TunableKey kTextHeight{"teff_height"};

Status sdlFailed() {
    logSdlError();
    return Error::Sdl;
}

// The glyph a byte is drawn with, and the byte whose page it lies on.
struct FoundGlyph {
    const data::FontRect* rect = nullptr;
    std::uint8_t byte = 0;
};

// Only a capital falls back to its lower case letter, not the other way round. The byte returned
// is the one found, because pageOf is looked up by it.
FoundGlyph glyphOf(const TextFont& font, unsigned char byte) {
    if (font.glyphs[byte].present) return {&font.glyphs[byte], byte};
    if (byte >= 'A' && byte <= 'Z') {
        const auto lower = static_cast<unsigned char>(byte + ('a' - 'A'));
        if (font.glyphs[lower].present) return {&font.glyphs[lower], lower};
    }
    return {};
}

void modulatePages(const std::array<SDL_Texture*, 2>& pages, float r, float g, float b) {
    for (SDL_Texture* page : pages)
        if (page != nullptr) SDL_SetTextureColorModFloat(page, r, g, b);
}

void blendPages(const std::array<SDL_Texture*, 2>& pages, SDL_BlendMode mode) {
    for (SDL_Texture* page : pages)
        if (page != nullptr) SDL_SetTextureBlendMode(page, mode);
}

// Centres the line on (x, y), which takes a first pass to measure it. Both passes must advance
// alike: two glyphs of 20 and one missing byte of 14 make 54, so at scale 2 the pen starts at x -
// 54.
Status drawGlyphs(const TextFont& font, SDL_Renderer* renderer, std::string_view text, float x, float y,
                  float scale) {
    float width = 0.0f, height = 0.0f;
    for (char c : text) {
        const FoundGlyph glyph = glyphOf(font, static_cast<unsigned char>(c));
        if (glyph.rect == nullptr) {
            width += kMissingAdvance;
            continue;
        }
        width += static_cast<float>(glyph.rect->advance);
        height = std::max(height, static_cast<float>(glyph.rect->height));
    }
    float pen = x - width * scale / 2.0f;
    const float top = y - height * scale / 2.0f;
    for (char c : text) {
        const FoundGlyph glyph = glyphOf(font, static_cast<unsigned char>(c));
        if (glyph.rect == nullptr) {
            pen += kMissingAdvance * scale;
            continue;
        }
        SDL_Texture* page = font.pages[font.pageOf[glyph.byte] & 1u];
        if (page == nullptr) page = font.pages[0];
        const data::FontRect& r = *glyph.rect;
        const SDL_FRect source{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
                               static_cast<float>(r.height)};
        const SDL_FRect target{pen, top, static_cast<float>(r.width) * scale, static_cast<float>(r.height) * scale};
        if (!SDL_RenderTexture(renderer, page, &source, &target)) return sdlFailed();
        pen += static_cast<float>(r.advance) * scale;
    }
    return {};
}

}  // namespace

// The colour goes back to white, not to what it was before, while the blend mode read from page 0
// is put back on both pages. Without setBlend the argument mode is ignored.
Status drawText(const TextFont& font, SDL_Renderer* renderer, std::string_view text, float x, float y, float scale,
                TextColour colour, float brightness, SDL_BlendMode mode, bool setBlend) {
    if (font.pages[0] == nullptr) return {};
    SDL_BlendMode before = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(font.pages[0], &before);
    if (setBlend) blendPages(font.pages, mode);
    modulatePages(font.pages, colour.r * brightness, colour.g * brightness, colour.b * brightness);
    const Status drawn = drawGlyphs(font, renderer, text, x, y, scale);
    modulatePages(font.pages, 1.0f, 1.0f, 1.0f);
    blendPages(font.pages, before);
    return drawn;
}

Status drawTextFaded(const TextFont& font, SDL_Renderer* renderer, std::string_view text, float x, float y,
                     float scale, TextColour colour, float alpha) {
    // clamp would let a NaN through, so it is caught first and drawn opaque.
    const float a = std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f);
    for (SDL_Texture* page : font.pages)
        if (page != nullptr) SDL_SetTextureAlphaModFloat(page, a);
    const Status drawn = drawText(font, renderer, text, x, y, scale, colour, 1.0f, SDL_BLENDMODE_BLEND, true);
    for (SDL_Texture* page : font.pages)
        if (page != nullptr) SDL_SetTextureAlphaModFloat(page, 1.0f);
    return drawn;
}

// The text is a view into the effect's own buffer, so the result must not outlive the effect.
CombatText combatTextOf(const world::state::TextEffect& effect) {
    using world::state::TextEffectPhase;
    CombatText text;
    text.x = effect.x;
    text.y = effect.y;
    text.z = effect.z;
    text.scale = effect.scale;
    // Only a rising effect can wait; a delay still set in another phase does not hide the text.
    text.wait = effect.phase == TextEffectPhase::rising && effect.start_delay > 0 ? 1 : 0;
    // The progress is the alpha in every phase.
    text.alpha = effect.progress;
    text.rise = effect.elapsed;
    text.text = std::string_view(effect.text.data(), std::min<std::size_t>(effect.length, effect.text.size()));
    text.colour = effect.colour;
    text.colourMode = static_cast<std::uint8_t>(effect.phase);
    return text;
}

Status drawCombatText(const world::state::World& world, SDL_Renderer* renderer, const TextFont& font,
                      const CombatText& text, float offsetX, float offsetY) {
    if (text.wait != 0) return {};
    const TextColour own{static_cast<float>(text.colour[0]) / 255.0f, static_cast<float>(text.colour[1]) / 255.0f,
                         static_cast<float>(text.colour[2]) / 255.0f};
    TextColour colour = own;
    float alpha = text.alpha;
    // Mode 0 fades the default colour, 1 moves from the text's own colour to white at full
    // opacity, 2 shows its own colour opaque, and other modes fade that colour. In mode 1 a
    // channel of 0.2 at alpha 0.5 becomes 0.2 + 0.5 × 0.8 = 0.6.
    switch (text.colourMode) {
        case 0: colour = TextColour{}; break;
        case 1:
            colour = {own.r + text.alpha * (1.0f - own.r), own.g + text.alpha * (1.0f - own.g),
                      own.b + text.alpha * (1.0f - own.b)};
            alpha = 1.0f;
            break;
        case 2: alpha = 1.0f; break;
        default: break;
    }
    const float height =
        text.z + world::levelActorScale(world) * static_cast<float>(config::tunableInt(kTextHeight, 650));
    const world::state::ProjectedPoint at = world::state::projectWorldPoint(world.projection, {text.x, text.y, height});
    const float fromTop = at.y - offsetY;
    // Text less than 80 pixels from the top starts at 50 and moves down, other text moves up: with
    // a rise of 10, 79 gives 60 but 80 gives 70.
    const float y = fromTop < 80.0f ? 50.0f + text.rise : fromTop - text.rise;
    const std::string_view shown = text.text.substr(0, std::min<std::size_t>(text.text.size(), 32));
    return drawTextFaded(font, renderer, shown, at.x - offsetX, y, text.scale, colour, alpha);
}

Status drawMenuText(const data::TextureFont& font, SDL_Renderer* renderer, std::string_view text, float x, float y,
                    float scale, std::array<std::uint8_t, 3> colour, SDL_BlendMode mode) {
    for (SDL_Texture* page : font.pages) {
        if (page == nullptr) continue;
        SDL_SetTextureColorMod(page, colour[0], colour[1], colour[2]);
        SDL_SetTextureBlendMode(page, mode);
    }
    if (text.empty()) return {};
    const auto glyphOfByte = [&](char c) -> const data::TextureFontGlyph* {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 'A' && byte <= 'Z') byte = static_cast<unsigned char>(byte + ('a' - 'A'));
        const data::TextureFontGlyph& glyph = font.glyphs[byte];
        return glyph.present ? &glyph : nullptr;
    };
    // A glyph's step is its width less 6, here and in the drawing loop. The scale is no part of
    // it, so letters keep their places when they grow.
    float width = 0.0f;
    for (char c : text) {
        const data::TextureFontGlyph* glyph = glyphOfByte(c);
        width += glyph != nullptr ? glyph->width - 6.0f : font.spaceWidth;
    }
    float pen = x - width / 2.0f;
    for (char c : text) {
        const data::TextureFontGlyph* glyph = glyphOfByte(c);
        if (glyph == nullptr) {
            pen += font.spaceWidth;
            continue;
        }
        if (SDL_Texture* page = font.pages[glyph->page & 1u]; page != nullptr) {
            const SDL_FRect source{glyph->x, glyph->y, glyph->width, glyph->height};
            const float w = scale * (glyph->width + 1.0f), h = scale * (glyph->height + 1.0f);
            // A scaled glyph grows about the middle of its unscaled place: width 19 at scale 1.5
            // is drawn 30 wide from pen - 5, where scale 1 gives 20 from pen. Three quarters of
            // the height lie above y.
            const SDL_FRect target{pen - (scale - 1.0f) * (glyph->width + 1.0f) / 2.0f, y - 0.75f * h, w, h};
            if (!SDL_RenderTexture(renderer, page, &source, &target)) return sdlFailed();
        }
        pen += glyph->width - 6.0f;
    }
    return {};
}

Status drawCursor(Cursor& cursor, SDL_Renderer* renderer, float x, float y, const FrameTarget& frame) {
    if (cursor.sprite == nullptr || cursor.sprite->textures.empty()) return {};
    data::TextureSet& sprite = *cursor.sprite;
    const std::size_t count = std::min(sprite.textures.size(), sprite.sizes.size());
    if (count == 0) return {};
    SDL_SetRenderViewport(renderer, nullptr);
    // A kind past the last image shows image 0. The kind is then reset, so it lasts for one draw
    // and must be set again before the next.
    const std::size_t shown = cursor.kind < count ? static_cast<std::size_t>(cursor.kind) : 0;
    cursor.kind = 0;
    const float px = x + frame.marginX, py = y + 2.0f * frame.marginY;
    const data::TextureSize size = sprite.sizes[shown];
    const auto w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    float left = px, top = py;
    // These modes take their offset from image 2, whichever image is shown, hence the need for
    // three. A width of 40 moves the cursor left by 20 in mode 1 and by 8 in mode 2.
    if ((cursor.mode == 1 || cursor.mode == 2) && count >= 3) {
        const std::uint32_t divisor = cursor.mode == 1 ? 2 : 5;
        left = px - static_cast<float>(sprite.sizes[2].width / divisor);
        top = py - static_cast<float>(sprite.sizes[2].height / divisor);
    } else if (shown == 1 || shown == 4 || shown > 6) {
        // These images are centred on the pointer; the others hang from it by their upper left
        // corner.
        left = px - w / 2.0f;
        top = py - h / 2.0f;
    }
    const FrameTexture texture = spriteFrameTexture(sprite, renderer, shown, frame.spriteUpscale);
    const SDL_FRect target{left, top, w, h};
    Status drawn;
    if (texture.texture != nullptr && !SDL_RenderTexture(renderer, texture.texture, nullptr, &target))
        drawn = sdlFailed();
    // Without margins the full viewport set above stays. The draw's status is held until after
    // this step, so a failed draw still gets the 640 × 480 area back.
    if (frame.marginX != 0.0f || frame.marginY != 0.0f) {
        const SDL_Rect area{static_cast<int>(frame.marginX), static_cast<int>(2.0f * frame.marginY), 640, 480};
        SDL_SetRenderViewport(renderer, &area);
    }
    return drawn;
}

}  // namespace halvren::render
