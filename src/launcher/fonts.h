#pragma once

// The launcher's TrueType text: three embedded faces baked once into one
// glyph atlas at the UI scale, measured and drawn from the baked records.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "launcher/layout.h"
#include "platform/sdl_handles.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace halvren::launcher {

// The family ids that a text configuration carries.
enum class LauncherFont : std::uint8_t { text = 0, strong = 1, display = 2, title = 3 };

// An id above 3 is the title family.
inline LauncherFont launcherFontOf(unsigned id) { return static_cast<LauncherFont>(id > 3 ? 3 : id); }

inline constexpr int glyphSlotCount = 324;
inline constexpr int fontFamilyCount = 4;
inline constexpr int fontSizeSlotCount = 6;
inline constexpr int questionMarkSlot = 31;

struct GlyphRange {
    char32_t first;
    int count;
    int firstSlot;
};

inline constexpr std::array<GlyphRange, 7> glyphRanges{{
    {0x0020, 95, 0},
    {0x00A0, 96, 95},
    {0x0400, 96, 191},
    {0x2010, 24, 287},
    {0x2190, 6, 311},
    {0x2212, 1, 317},
    {0x2260, 6, 318},
}};

// The glyph slot of a code point: the question mark outside the ranges, and
// in the title family (baked with the first range only) beyond it.
int glyphSlot(char32_t codePoint, LauncherFont family);

// The pixel sizes each family is baked at, in slot order (zero: unused).
inline constexpr std::array<std::array<std::uint8_t, fontSizeSlotCount>, fontFamilyCount> bakedFontSizes{{
    {10, 11, 12, 13, 0, 0},
    {9, 10, 12, 14, 15, 19},
    {32, 0, 0, 0, 0, 0},
    {96, 0, 0, 0, 0, 0},
}};

// The baked size nearest to the asked one; the smaller slot on a tie.
int sizeSlotFor(LauncherFont family, float size);

// A packed glyph as the packer gives it, in atlas pixels.
struct PackedGlyph {
    std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float xoff = 0, yoff = 0, xadvance = 0, xoff2 = 0, yoff2 = 0;
};

struct FontSizeSlot {
    float pixelSize = 0;   // the baked size in logical pixels; zero: unused slot
    float lineHeight = 0;  // logical pixels
    float baseline = 0;    // from the line's top, logical pixels
    std::array<PackedGlyph, glyphSlotCount> glyphs{};
};

struct FontAtlas {
    platform::TextureHandle texture;  // white, coverage in alpha
    int side = 0;
    float uiScale = 1;
    std::array<std::array<FontSizeSlot, fontSizeSlotCount>, fontFamilyCount> slots{};
};

// The atlas side at a UI scale: ceil(scale × 1280).
int fontAtlasSide(float uiScale);

// Bakes every family at the UI scale (capped at 4) and makes the texture.
// Errors: OutOfMemory, FontPack, FontInit, FontAtlasFull, Texture.
Status bakeLauncherFonts(FontAtlas& atlas, SDL_Renderer* renderer, float uiScale);
void releaseFontAtlas(FontAtlas& atlas);

const FontSizeSlot& fontSizeSlot(const FontAtlas& atlas, LauncherFont family, float size);

// Width and height in logical pixels; a text that is not valid UTF-8 is 0 wide.
layout::Dimensions measureLauncherText(const FontAtlas& atlas, std::string_view text, LauncherFont family, float size,
                                       float letterSpacing);

// The layout's text-measure function; its user data is the FontAtlas.
layout::Dimensions measureTextCallback(std::string_view text, const layout::TextConfig& config, void* userData);

// Draws a text with its line's top left at the box's; nothing for invalid UTF-8.
void drawLauncherText(const FontAtlas& atlas, SDL_Renderer* renderer, layout::Rect box, std::string_view text,
                      LauncherFont family, float size, float letterSpacing, layout::Color color);

// Decodes the code point at `at` (before the text's end), moving `at` past
// it; false for an invalid, overlong, surrogate or cut-off sequence. Never
// reads past the text.
bool nextCodePoint(std::string_view text, std::size_t& at, char32_t& codePoint);

}  // namespace halvren::launcher
