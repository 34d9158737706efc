/*
 * Writes bitmap-font text into RGBA images and keeps the resulting textures in a fixed set of
 * slots, so that a text repeated from frame to frame is rendered once. A draw call measures the
 * text, hashes what shapes its picture into a key, and either finds that key's slot or renders the
 * text and replaces the least recently used one. The position is not part of the key, so a moving
 * label reuses its texture. Apart from the cache, uploadImageTexture keeps a caller's texture in
 * step with an image and skips the write when the pixels have not changed.
 */
#include "ui/text/cached_text.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/log.h"
#include "data/image/texture_set.h"

namespace halvren::ui {

namespace {

// FNV-1a over the pieces of a key, finished with a 64-bit mix; the seed
// keeps the two kinds of text apart.
class KeyHash {
public:
    // The seeds passed in are the values of CachedTextKind: 2 for plain texts, 1 for hover labels.
    explicit KeyHash(std::uint64_t seed) : h_(0xCBF29CE484222325ull ^ (seed * 0x9E3779B97F4A7C15ull)) {}
    // Lengths are not mixed in, so two neighbouring pieces of variable length need a separator
    // between them, as drawHoverLabel does.
    KeyHash& bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (std::size_t i = 0; i < size; ++i) h_ = (h_ ^ p[i]) * 0x100000001B3ull;
        return *this;
    }
    KeyHash& text(std::string_view s) { return bytes(s.data(), s.size()); }
    KeyHash& colour(UiColor c) {
        const std::uint8_t rgb[3] = {c.r, c.g, c.b};
        return bytes(rgb, 3);
    }
    // Where the font's glyph pixels live and its height tell the UI's fonts apart.
    KeyHash& font(const data::BitmapFont& font) {
        // The address stands in for the glyphs' contents, so a key holds only while those glyphs
        // stay loaded and unchanged.
        const std::uint64_t identity[2] = {reinterpret_cast<std::uintptr_t>(font.glyphs.data()), font.tallest};
        return bytes(identity, sizeof identity);
    }
    std::uint64_t value() const {
        std::uint64_t z = h_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t h_;
};

// Glyph values lie row by row, one per pixel, and the font's most frequent value is taken as the
// background. A pixel past the end of a short value array counts as blank.
bool isInk(const data::BitmapFont& font, const data::BitmapGlyph& glyph, std::uint32_t column, std::uint32_t row) {
    const std::size_t at = static_cast<std::size_t>(row) * glyph.width + column;
    return at < glyph.values.size() && static_cast<std::uint8_t>(glyph.values[at]) != font.mostFrequentValue;
}

// One pass: every ink pixel of every present glyph set to the colour.
void textPass(const data::BitmapFont& font, data::RgbaImage& image, std::int64_t x, std::int64_t y,
              std::string_view text, UiColor colour) {
    // The cast to unsigned matters: a char of 0x80 or above could otherwise be a negative index.
    for (const char c : text) {
        const data::BitmapGlyph& glyph = font.glyphs[static_cast<std::uint8_t>(c)];
        if (!glyph.present) continue;
        // Only the rows and columns over the image: a broken font may claim a
        // glyph of four billion rows.
        const std::int64_t rowEnd = std::min<std::int64_t>(glyph.height, static_cast<std::int64_t>(image.height) - y);
        // The loops start at -y and -x when the text begins off the image, and stop at its far
        // edge. With y = 4, an image 10 high and a glyph 12 high, rows 0 to 5 are drawn. The
        // 64-bit arithmetic keeps large positions from wrapping.
        const std::int64_t columnEnd = std::min<std::int64_t>(glyph.width, static_cast<std::int64_t>(image.width) - x);
        for (std::int64_t row = std::max<std::int64_t>(0, -y); row < rowEnd; ++row) {
            const std::int64_t py = y + row;
            for (std::int64_t column = std::max<std::int64_t>(0, -x); column < columnEnd; ++column) {
                const std::int64_t px = x + column;
                if (!isInk(font, glyph, static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row))) continue;
                std::uint8_t* p = image.at(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py));
                p[0] = colour.r, p[1] = colour.g, p[2] = colour.b, p[3] = 255;
            }
        }
        // Neighbouring glyphs share one column: after a glyph 8 wide the next starts 7 further on.
        // measureText sums the same step, so change both together.
        x += static_cast<std::int64_t>(glyph.width) - 1;
    }
}

// The slot of the key among the valid ones, or the one a new text takes.
TextCacheSlot* findSlot(TextTextureCache& cache, std::uint64_t key, CachedTextKind kind) {
    // Returns null on a miss and never picks a slot to overwrite; replacedSlot does that. The kind
    // is compared as well as the key.
    for (TextCacheSlot& slot : cache.slots) {
        if (slot.valid && slot.key == key && slot.kind == kind && slot.texture) return &slot;
    }
    return nullptr;
}

// Empty slots count as stamp 0 and so go first. The strict comparison keeps the lowest index on
// ties: with stamps 5, 3 and an empty third slot, the third is taken.
TextCacheSlot& replacedSlot(TextTextureCache& cache) {
    TextCacheSlot* oldest = &cache.slots[0];
    for (TextCacheSlot& slot : cache.slots) {
        const std::uint64_t stamp = slot.valid ? slot.stamp : 0;
        const std::uint64_t best = oldest->valid ? oldest->stamp : 0;
        if (stamp < best) oldest = &slot;
    }
    return *oldest;
}

float roundedPixel(float v) { return std::round(v); }

// The cached texture of the key, rendered by `render` into a w × h image on a miss.
template <class Render>
Result<SDL_Texture*> cachedTexture(TextTextureCache& cache, SDL_Renderer* renderer, std::uint64_t key,
                                   CachedTextKind kind, std::uint32_t w, std::uint32_t h, Render&& render) {
    // Counted before the lookup, so the first stamp is 1 and a filled slot ranks above an empty
    // one.
    ++cache.uses;
    if (TextCacheSlot* hit = findSlot(cache, key, kind)) {
        hit->stamp = cache.uses;
        return hit->texture.get();
    }
    // Image and texture are both made before a slot is chosen, so a failure costs no cached text.
    HV_TRY_ASSIGN(data::RgbaImage image, data::makeRgbaImage(w, h));
    render(image);
    HV_TRY_ASSIGN(platform::TextureHandle texture, data::createTextureFromRgba(renderer, image));
    TextCacheSlot& slot = replacedSlot(cache);
    slot.texture = std::move(texture);
    slot.key = key;
    slot.kind = kind;
    slot.stamp = cache.uses;
    slot.valid = true;
    // The slot keeps ownership. The pointer is good only until the slot is replaced or the cache
    // is cleared, so callers draw with it at once.
    return slot.texture.get();
}

// Drawn at the image's own size, one texture pixel to one unit of the renderer's current scale.
Status drawAt(SDL_Renderer* renderer, SDL_Texture* texture, float x, float y, std::uint32_t w, std::uint32_t h) {
    const SDL_FRect dst{x, y, static_cast<float>(w), static_cast<float>(h)};
    if (!SDL_RenderTexture(renderer, texture, nullptr, &dst)) {
        logSdlError();
        return Error::Sdl;
    }
    return {};
}

}  // namespace

// Glyphs 8 and 6 wide measure 7 + 5 = 12. An empty text has width 0 but the font's full height.
TextSize measureText(const data::BitmapFont& font, std::string_view text) {
    TextSize size{0, font.tallest};
    for (const char c : text) {
        const data::BitmapGlyph& glyph = font.glyphs[static_cast<std::uint8_t>(c)];
        // The width is unsigned, so a zero-width glyph would wrap to a huge number without this
        // test.
        if (glyph.present && glyph.width >= 1) size.width += glyph.width - 1;
    }
    return size;
}

void drawShadowedText(const data::BitmapFont& font, data::RgbaImage& image, std::int32_t x, std::int32_t y,
                      std::string_view text, UiColor colour) {
    // The shadow goes first so that the text covers it where they meet. Widening before the + 1
    // avoids overflow at the largest coordinate.
    textPass(font, image, std::int64_t{x} + 1, std::int64_t{y} + 1, text, UiColor{10, 10, 10});
    textPass(font, image, x, y, text, colour);
}

void drawPlainText(const data::BitmapFont& font, data::RgbaImage& image, std::int32_t x, std::int32_t y,
                   std::string_view text, UiColor colour) {
    textPass(font, image, x, y, text, colour);
}

Status drawCachedText(TextTextureCache& cache, SDL_Renderer* renderer, const data::BitmapFont* font, float x,
                      float y, std::string_view text, UiColor colour, bool centred, bool shadow) {
    if (font == nullptr) return {};
    const TextSize size = measureText(*font, text);
    const std::uint8_t shadowByte = shadow ? 1 : 0;
    // The shadow flag is hashed because it changes the pixels; `centred` is left out because it
    // only moves the texture.
    const std::uint64_t key = KeyHash(2).text(text).colour(colour).font(*font).bytes(&shadowByte, 1).value();
    // One extra column holds the last glyph's full width and one the shadow: a single glyph 8 wide
    // measures 7, its ink ends at column 7 and its shadow at column 8, which makes 9.
    const std::uint32_t w = size.width + 2, h = size.height + 2;
    HV_TRY_ASSIGN(SDL_Texture * texture,
                  cachedTexture(cache, renderer, key, CachedTextKind::text, w, h, [&](data::RgbaImage& image) {
                      if (shadow) drawShadowedText(*font, image, 0, 0, text, colour);
                      else drawPlainText(*font, image, 0, 0, text, colour);
                  }));
    // The integer division keeps an odd width from adding half a pixel: 25 gives 12.
    const float left = centred ? x - static_cast<float>(size.width / 2) : x;
    return drawAt(renderer, texture, roundedPixel(left), y, w, h);
}

Status drawHoverLabel(TextTextureCache& cache, SDL_Renderer* renderer, const data::BitmapFont* font, float px,
                      float py, std::string_view text, std::string_view suffix, UiColor suffixColour) {
    if (font == nullptr) return {};
    const TextSize first = measureText(*font, text);
    const TextSize second = measureText(*font, suffix);
    const std::uint8_t zero = 0;
    // The zero byte marks where the text ends; without it "ab" with "c" and "a" with "bc" would
    // give the same key. The text's white is fixed, so only the suffix's colour is hashed.
    const std::uint64_t key =
        KeyHash(1).text(text).bytes(&zero, 1).text(suffix).colour(suffixColour).font(*font).value();
    const std::uint32_t w = first.width + second.width + 2, h = first.height + 2;
    HV_TRY_ASSIGN(SDL_Texture * texture,
                  cachedTexture(cache, renderer, key, CachedTextKind::hoverLabel, w, h, [&](data::RgbaImage& image) {
                      drawShadowedText(*font, image, 0, 0, text, UiColor{255, 255, 255});
                      // The suffix starts where the text's advance ends, so it joins on as if both
                      // were one string.
                      drawShadowedText(*font, image, static_cast<std::int32_t>(first.width), 0, suffix, suffixColour);
                  }));
    // The text, not the suffix, keeps inside the screen; a NaN pointer keeps it at the edge.
    const float rightmost = 638.0f - static_cast<float>(first.width);
    // With a text 100 wide the limit is 538: a pointer at 520 would give 560 and gets 538. A long
    // suffix may run past the edge.
    const float x = px + 40.0f < rightmost ? px + 40.0f : rightmost;
    const float y = py + 20.0f < 470.0f ? py + 20.0f : 470.0f;
    return drawAt(renderer, texture, roundedPixel(x), roundedPixel(y), w, h);
}

// The use counter is not reset; new stamps simply continue from it, and the emptied slots are
// taken first.
void clearTextCache(TextTextureCache& cache) {
    for (TextCacheSlot& slot : cache.slots) slot = TextCacheSlot{};
}

namespace {

// The pixels last written into a texture, kept in its properties so that
// they go with it.
constexpr const char* kUploadedPixels = "halvren.uploaded_pixels";

// SDL calls this when the property is replaced or cleared or its texture is destroyed. The type
// must match what keepUploaded allocates.
void freeUploaded(void*, void* value) { delete static_cast<std::vector<std::uint8_t>*>(value); }

// Null when no copy was kept. The texture's properties own the vector, so the pointer must not
// outlive the texture.
const std::vector<std::uint8_t>* uploadedPixels(SDL_Texture* texture) {
    return static_cast<const std::vector<std::uint8_t>*>(
        SDL_GetPointerProperty(SDL_GetTextureProperties(texture), kUploadedPixels, nullptr));
}

// Without a copy the next upload is made whatever it holds.
void keepUploaded(SDL_Texture* texture, const std::vector<std::uint8_t>& pixels) {
    const SDL_PropertiesID props = SDL_GetTextureProperties(texture);
    auto* kept = static_cast<std::vector<std::uint8_t>*>(SDL_GetPointerProperty(props, kUploadedPixels, nullptr));
    if (kept != nullptr) {
        kept->assign(pixels.begin(), pixels.end());
        return;
    }
    auto* copy = new (std::nothrow) std::vector<std::uint8_t>();
    if (copy == nullptr) return;
    try {
        copy->assign(pixels.begin(), pixels.end());
    } catch (const std::bad_alloc&) {
        delete copy;
        return;
    }
    // Ownership passes to the properties here, and SDL runs the cleanup even if setting the
    // property fails, so the copy must not be deleted afterwards.
    SDL_SetPointerPropertyWithCleanup(props, kUploadedPixels, copy, &freeUploaded, nullptr);
}

}  // namespace

Result<SDL_Texture*> uploadImageTexture(SDL_Renderer* renderer, platform::TextureHandle& slot,
                                        const data::RgbaImage& image) {
    if (slot) {
        float w = 0.0f, h = 0.0f;
        // A failed size query is treated like a different size: the texture is made anew below.
        if (SDL_GetTextureSize(slot.get(), &w, &h) && static_cast<std::uint32_t>(w) == image.width &&
            static_cast<std::uint32_t>(h) == image.height) {
            // The same pixels again are not written: a renderer still drawing
            // the last frame from the texture would first finish it.
            if (const std::vector<std::uint8_t>* kept = uploadedPixels(slot.get()); kept != nullptr && *kept == image.pixels)
                return slot.get();
            // The pitch is four bytes per pixel with no padding between rows.
            if (!SDL_UpdateTexture(slot.get(), nullptr, image.pixels.data(), static_cast<int>(image.width * 4))) {
                logSdlError();
                return Error::Sdl;
            }
            // Recorded only after the write succeeded; after a failed one the old copy still
            // differs from the image, so the next call tries again.
            keepUploaded(slot.get(), image.pixels);
            return slot.get();
        }
    }
    // Released before the new texture is made, so a failed creation leaves the slot empty and not
    // holding a texture of the wrong size.
    slot.reset();
    HV_TRY_ASSIGN(slot, data::createTextureFromRgba(renderer, image));
    keepUploaded(slot.get(), image.pixels);
    return slot.get();
}

}  // namespace halvren::ui
