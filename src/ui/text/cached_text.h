#pragma once

// Texts in the game's bitmap fonts: written into RGBA images with a
// one-pixel shadow, and drawn through a cache of rendered-text textures.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "data/image/bitmap_font.h"
#include "data/image/rgba_image.h"
#include "platform/sdl_handles.h"

struct SDL_Renderer;

namespace halvren::ui {

struct UiColor {
    std::uint8_t r = 255, g = 255, b = 255;
};

struct TextSize {
    std::uint32_t width = 0;  // the sum of (glyph width - 1) over present glyphs
    std::uint32_t height = 0; // the font's tallest glyph
};

TextSize measureText(const data::BitmapFont& font, std::string_view text);

// The text's ink pixels written at (x, y) in the colour (opaque), over a
// shadow of RGB (10, 10, 10) one pixel down and right; bytes without a glyph
// neither draw nor advance, pixels off the image are dropped.
void drawShadowedText(const data::BitmapFont& font, data::RgbaImage& image, std::int32_t x, std::int32_t y,
                      std::string_view text, UiColor colour);
// The text pass alone.
void drawPlainText(const data::BitmapFont& font, data::RgbaImage& image, std::int32_t x, std::int32_t y,
                   std::string_view text, UiColor colour);

inline constexpr std::size_t kTextCacheSlots = 96;

// The two kinds of cached text, which never share a key.
enum class CachedTextKind : std::uint8_t { text = 2, hoverLabel = 1 };

struct TextCacheSlot {
    std::uint64_t key = 0;
    platform::TextureHandle texture;
    std::uint64_t stamp = 0;
    CachedTextKind kind = CachedTextKind::text;
    bool valid = false;
};

// Rendered texts by key; a new text takes the least recently used slot (an
// unused one counting as 0, the lowest index on ties).
struct TextTextureCache {
    std::array<TextCacheSlot, kTextCacheSlots> slots;
    std::uint64_t uses = 0;
};

// The text drawn at (x, y) (its left edge, or its centre when `centred`),
// rendered once and then drawn from the cache. Nothing without a font;
// OutOfMemory or Sdl (logged) on failure, the cache unchanged.
Status drawCachedText(TextTextureCache& cache, SDL_Renderer* renderer, const data::BitmapFont* font, float x,
                      float y, std::string_view text, UiColor colour, bool centred, bool shadow);

// The text in white and the suffix after it in its colour, beside the
// pointer and kept on screen: the text ends by x 638, the top by y 470.
// Nothing without the font.
Status drawHoverLabel(TextTextureCache& cache, SDL_Renderer* renderer, const data::BitmapFont* font, float px,
                      float py, std::string_view text, std::string_view suffix, UiColor suffixColour);

// Frees every slot's texture.
void clearTextCache(TextTextureCache& cache);

// The slot's texture updated with the image when the sizes agree, else a
// new texture of it in the slot. Sdl (logged) on failure: an update failure
// leaves the slot as it was, a creation failure leaves it empty.
Result<SDL_Texture*> uploadImageTexture(SDL_Renderer* renderer, platform::TextureHandle& slot,
                                        const data::RgbaImage& image);

}  // namespace halvren::ui
