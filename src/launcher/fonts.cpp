/*
 * Bakes the launcher's typefaces at fixed sizes into one texture, then measures and draws UTF-8
 * text from it. bakeLauncherFonts has to succeed before text can appear; it fills the FontAtlas
 * that the other functions read. Measuring and drawing pick their glyphs through the same
 * fontSizeSlot and glyphSlot calls, so layout and picture agree on them. Glyph boxes and advances
 * are in atlas pixels, while line height, baseline and the callers' coordinates are in layout
 * units; atlas.uiScale converts between the two.
 */
#include "launcher/fonts.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "base/embedded.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace halvren::launcher {

namespace {

// Indexed by the family number, like bakedFontSizes. Two families may share a face and still get
// their own size slots.
constexpr std::array<const char*, fontFamilyCount> familyAssets{
    "fonts/PTS55F.ttf",
    "fonts/PTS75F.ttf",
    "fonts/Oswald_700Bold.ttf",
    "fonts/Oswald_700Bold.ttf",
};

// Rows expanded to RGBA and uploaded at a time, so a large atlas never has a
// whole RGBA copy in memory.
constexpr int uploadStripRows = 64;

float cappedScale(float uiScale) { return std::clamp(uiScale, 1.0f, 4.0f); }

stbtt_packedchar toStb(const PackedGlyph& g) {
    stbtt_packedchar c{};
    c.x0 = g.x0, c.y0 = g.y0, c.x1 = g.x1, c.y1 = g.y1;
    c.xoff = g.xoff, c.yoff = g.yoff, c.xadvance = g.xadvance, c.xoff2 = g.xoff2, c.yoff2 = g.yoff2;
    return c;
}

PackedGlyph fromStb(const stbtt_packedchar& c) {
    return {c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance, c.xoff2, c.yoff2};
}

// Rounds before clamping: 254.6 becomes 255, 300 becomes 255 and -3 becomes 0.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }

}  // namespace

int glyphSlot(char32_t codePoint, LauncherFont family) {
    for (const GlyphRange& range : glyphRanges) {
        if (codePoint >= range.first && codePoint < range.first + static_cast<char32_t>(range.count)) {
            const int slot = range.firstSlot + static_cast<int>(codePoint - range.first);
            // The title family has just the first range baked, so a slot from the second range on
            // would be blank; the question mark stands in. The range count in bakeLauncherFonts
            // must agree with this.
            if (family == LauncherFont::title && slot >= glyphRanges[1].firstSlot) return questionMarkSlot;
            return slot;
        }
    }
    return questionMarkSlot;
}

// Picks the nearest baked size; a 0 ends a row that has fewer sizes. The strict comparison lets
// the earlier entry win a tie: if a row held 14 and 18 in that order, 16 would take 14. Glyphs are
// drawn at the baked size, not stretched to the requested one.
int sizeSlotFor(LauncherFont family, float size) {
    const auto& sizes = bakedFontSizes[static_cast<int>(family)];
    int best = 0;
    for (int i = 1; i < fontSizeSlotCount && sizes[i] != 0; ++i) {
        if (std::fabs(sizes[i] - size) < std::fabs(sizes[best] - size)) best = i;
    }
    return best;
}

// The side grows with the scale as the glyphs do: 1280 at 1, 1920 at 1.5, and at most 5120 because
// the scale is capped at 4.
int fontAtlasSide(float uiScale) { return static_cast<int>(std::ceil(cappedScale(uiScale) * 1280.0f)); }

const FontSizeSlot& fontSizeSlot(const FontAtlas& atlas, LauncherFont family, float size) {
    return atlas.slots[static_cast<int>(family)][sizeSlotFor(family, size)];
}

// Decodes one UTF-8 sequence and moves `at` past it. The caller must ensure at < text.size(). On
// malformed input it returns false and leaves both outputs unchanged, so a loop has to stop there.
// Example: D0 96 has the lead bits 0x10 and the next bits 0x16, giving 0x416.
bool nextCodePoint(std::string_view text, std::size_t& at, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        codePoint = lead;
        ++at;
        return true;
    }
    int extra;
    char32_t value, least;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, least = 0x10000;
    } else {
        return false;
    }
    // The remaining size counts the lead byte too, so a two-byte lead in the last position (1 <=
    // 1) is refused before reading past the end.
    if (text.size() - at <= static_cast<std::size_t>(extra)) return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + static_cast<std::size_t>(i));
        if ((next & 0xC0) != 0x80) return false;
        value = (value << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (C0 80 decodes to 0, below the least value 0x80), surrogates, and
    // values past the Unicode limit.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    codePoint = value;
    at += static_cast<std::size_t>(extra) + 1;
    return true;
}

// Drops the old texture and metrics first and attaches the new texture as the last step. After a
// failure the atlas therefore has no texture, and drawLauncherText draws nothing.
Status bakeLauncherFonts(FontAtlas& atlas, SDL_Renderer* renderer, float uiScale) {
    releaseFontAtlas(atlas);
    for (auto& family : atlas.slots) {
        for (FontSizeSlot& slot : family) slot = FontSizeSlot{};
    }
    atlas.uiScale = cappedScale(uiScale);
    const int side = fontAtlasSide(atlas.uiScale);
    atlas.side = side;
    const std::size_t pixels = static_cast<std::size_t>(side) * static_cast<std::size_t>(side);

    std::unique_ptr<unsigned char[]> coverage(new (std::nothrow) unsigned char[pixels]);
    if (!coverage) return Error::OutOfMemory;
    stbtt_pack_context pack;
    // Stride 0 means tightly packed rows. The one-pixel padding keeps a filtered glyph edge from
    // picking up its neighbour. stb also zeroes the buffer here, which was allocated
    // uninitialised.
    if (!stbtt_PackBegin(&pack, coverage.get(), side, side, 0, 1, nullptr)) return Error::FontPack;
    stbtt_PackSetOversampling(&pack, 1, 1);
    const auto endPack = [&] { stbtt_PackEnd(&pack); };

    std::array<stbtt_packedchar, glyphSlotCount> packed;
    for (int family = 0; family < fontFamilyCount; ++family) {
        const std::optional<std::string_view> file = findEmbeddedAsset(familyAssets[family]);
        stbtt_fontinfo info;
        const auto* data = file ? reinterpret_cast<const unsigned char*>(file->data()) : nullptr;
        if (!data || !stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0))) {
            endPack();
            return Error::FontInit;
        }
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        const int rangeCount = family == static_cast<int>(LauncherFont::title) ? 1 : static_cast<int>(glyphRanges.size());
        for (int s = 0; s < fontSizeSlotCount && bakedFontSizes[family][s] != 0; ++s) {
            const float pixelHeight = static_cast<float>(bakedFontSizes[family][s]) * atlas.uiScale;
            // Clears the previous size's entries, so slots outside the baked ranges have an empty
            // box and no advance.
            packed.fill(stbtt_packedchar{});
            // One range per call: a face's missing-glyph shape is then copied
            // only within the range that needed it.
            for (int r = 0; r < rangeCount; ++r) {
                stbtt_pack_range range{};
                range.font_size = pixelHeight;
                range.first_unicode_codepoint_in_range = static_cast<int>(glyphRanges[r].first);
                range.num_chars = glyphRanges[r].count;
                range.chardata_for_range = &packed[static_cast<std::size_t>(glyphRanges[r].firstSlot)];
                if (!stbtt_PackFontRanges(&pack, data, 0, &range, 1)) {
                    endPack();
                    return Error::FontAtlasFull;
                }
            }
            FontSizeSlot& slot = atlas.slots[family][s];
            for (int g = 0; g < glyphSlotCount; ++g) slot.glyphs[g] = fromStb(packed[g]);
            const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
            slot.pixelSize = bakedFontSizes[family][s];
            // stb gives descent as a negative number, so subtracting it adds to the height. Size
            // 20 at scale 1.5 is baked 30 pixels high; with ascent 800, descent -200 and no gap,
            // the scale is 0.03, the line height 0.03 * 1000 / 1.5 = 20 and the baseline 16.
            slot.lineHeight = scale * static_cast<float>(ascent - descent + lineGap) / atlas.uiScale;
            slot.baseline = scale * static_cast<float>(ascent) / atlas.uiScale;
        }
    }
    endPack();

    platform::TextureHandle texture(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, side, side));
    if (!texture) return Error::Texture;
    std::unique_ptr<unsigned char[]> strip(
        new (std::nothrow) unsigned char[static_cast<std::size_t>(side) * uploadStripRows * 4]);
    if (!strip) return Error::OutOfMemory;
    for (int y = 0; y < side; y += uploadStripRows) {
        // The last strip may be shorter: a side of 1293 gives 20 strips of 64 rows and one of 13.
        const int rows = std::min(uploadStripRows, side - y);
        const unsigned char* from = coverage.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(side);
        unsigned char* to = strip.get();
        for (std::size_t i = 0, n = static_cast<std::size_t>(rows) * static_cast<std::size_t>(side); i < n; ++i) {
            // White with the coverage in alpha lets the colour and alpha modulation in
            // drawLauncherText give one texture any text colour.
            to[0] = to[1] = to[2] = 255;
            to[3] = from[i];
            to += 4;
        }
        const SDL_Rect rect{0, y, side, rows};
        if (!SDL_UpdateTexture(texture.get(), &rect, strip.get(), side * 4)) return Error::Texture;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    atlas.texture = std::move(texture);
    return {};
}

// The slots keep their metrics, so text can still be measured after the texture is gone.
void releaseFontAtlas(FontAtlas& atlas) { atlas.texture.reset(); }

layout::Dimensions measureLauncherText(const FontAtlas& atlas, std::string_view text, LauncherFont family, float size,
                                       float letterSpacing) {
    const FontSizeSlot& slot = fontSizeSlot(atlas, family, size);
    float advance = 0;
    int count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) {
        char32_t codePoint;
        // Malformed text counts as zero wide but keeps its line height, matching drawLauncherText,
        // which draws none of it.
        if (!nextCodePoint(text, at, codePoint)) return {0, slot.lineHeight};
        advance += slot.glyphs[static_cast<std::size_t>(glyphSlot(codePoint, family))].xadvance;
    }
    // Spacing goes between glyphs, not after the last. Three glyphs with 45 pixels of advance at
    // scale 1.5 and spacing 2 measure 30 + 4 = 34. The max keeps empty text from getting a
    // negative width.
    const float width = advance / atlas.uiScale + letterSpacing * static_cast<float>(std::max(count - 1, 0));
    return {width, slot.lineHeight};
}

layout::Dimensions measureTextCallback(std::string_view text, const layout::TextConfig& config, void* userData) {
    const auto* atlas = static_cast<const FontAtlas*>(userData);
    if (!atlas) return {};
    return measureLauncherText(*atlas, text, launcherFontOf(config.fontId), config.fontSize, config.letterSpacing);
}

void drawLauncherText(const FontAtlas& atlas, SDL_Renderer* renderer, layout::Rect box, std::string_view text,
                      LauncherFont family, float size, float letterSpacing, layout::Color color) {
    if (!atlas.texture) return;
    // Checks the whole text before drawing, so malformed text doesn't leave its valid beginning on
    // screen. The second loop can then ignore the decoder's result.
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint;
        if (!nextCodePoint(text, at, codePoint)) return;
    }
    const FontSizeSlot& slot = fontSizeSlot(atlas, family, size);
    SDL_SetTextureColorMod(atlas.texture.get(), channel(color.r), channel(color.g), channel(color.b));
    SDL_SetTextureAlphaMod(atlas.texture.get(), channel(color.a));
    const float scale = atlas.uiScale;
    const float spacing = std::round(letterSpacing * scale);
    // The pen runs in atlas pixels, with y on the baseline rather than at the top of the box.
    float x = box.x * scale;
    float y = (box.y + slot.baseline) * scale;
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        nextCodePoint(text, at, codePoint);
        const PackedGlyph& glyph = slot.glyphs[static_cast<std::size_t>(glyphSlot(codePoint, family))];
        const stbtt_packedchar packed = toStb(glyph);
        stbtt_aligned_quad quad;
        // Advances x by the glyph's advance. The final 1 snaps the quad to whole pixels, so atlas
        // texels aren't smeared across two screen pixels.
        stbtt_GetPackedQuad(&packed, atlas.side, atlas.side, 0, &x, &y, &quad, 1);
        // Glyphs without a picture, such as the space, just move the pen.
        if (glyph.x1 > glyph.x0 && glyph.y1 > glyph.y0) {
            const SDL_FRect source{static_cast<float>(glyph.x0), static_cast<float>(glyph.y0),
                                   static_cast<float>(glyph.x1 - glyph.x0), static_cast<float>(glyph.y1 - glyph.y0)};
            const SDL_FRect target{quad.x0 / scale, quad.y0 / scale, (quad.x1 - quad.x0) / scale,
                                   (quad.y1 - quad.y0) / scale};
            SDL_RenderTexture(renderer, atlas.texture.get(), &source, &target);
        }
        x += spacing;
    }
}

}  // namespace halvren::launcher
