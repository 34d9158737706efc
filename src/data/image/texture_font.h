#pragma once

// Texture fonts: the glyph rectangles of a font texture.

#include <array>
#include <cstdint>
#include <string_view>

#include <SDL3/SDL.h>

#include "base/result.h"
#include "data/archive/asset_reader.h"
#include "platform/sdl_handles.h"

namespace halvren::data {

// One record of a texture-font table.
struct FontRect {
    std::int32_t x = 0, y = 0, width = 0, height = 0;
    std::int32_t advance = 0, offset = 0;
    bool present = false;
};

using FontRects = std::array<FontRect, 256>;

// A 4096- or 6144-byte glyph rectangle table; other sizes are BadMagic.
Result<FontRects> parseFontRects(std::string_view bytes);

struct TextureFontGlyph {
    float x = 0, y = 0, width = 0, height = 0;
    std::uint8_t page = 0;
    bool present = false;
};

// Glyph rectangles over up to two 3DF atlas pages.
struct TextureFont {
    // Page 1 may be page 0 itself: `owned` frees, `pages` is what is drawn.
    std::array<platform::TextureHandle, 2> owned;
    std::array<SDL_Texture*, 2> pages{};  // borrowed from `owned`
    std::array<TextureFontGlyph, 256> glyphs{};
    float spaceWidth = 14.0f;
};

// Page 0 from `first`, page 1 from `second` (whose glyphs replace the
// first's); a page that cannot be read is left empty.
TextureFont loadTextureFont(SDL_Renderer* renderer, const AssetReader& reader, std::string_view first,
                            std::string_view second);
void freeTextureFont(TextureFont& font);

}  // namespace halvren::data
