/*
 * Parses bitmap fonts, merges a language variant over a base font, and loads the result by name.
 * loadBitmapFont has readFontFile fetch and possibly merge the bytes, then parses them into an
 * object that owns both. A parsed font holds views into the bytes it came from, so those bytes
 * must outlive it and stay in place. The variant is optional: if it cannot be named, read or
 * merged, the base font is used alone.
 */
#include "data/image/bitmap_font.h"

#include <cstring>

#include "base/memory_boundary.h"
#include "base/text.h"
#include "data/decode_bytes.h"

namespace halvren::data {

namespace {

using decode::u32le;

// Four bytes of magic, four of area size and 256 offsets of four bytes: 8 + 1024. Glyph offsets
// count from here.
constexpr std::size_t kDataStart = 1032;
constexpr std::uint32_t kNoGlyph = 0xFFFFFFFFu;
constexpr std::array<std::string_view, 8> kLanguageSuffixes = {"_pl", "_de", "_fr", "_cz",
                                                                "_nl", "_sp", "_it", "_hu"};

// A text of exactly `capacity` characters still fits.
Result<std::string> fitting(std::string text, std::size_t capacity) {
    if (text.size() > capacity) return Error::NoSpaceLeft;
    return text;
}

// Least significant byte first, as u32le reads it back.
void appendU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

Result<BitmapFont> parseBitmapFont(std::string_view bytes) {
    if (bytes.size() < kDataStart) return Error::Truncated;
    if (std::memcmp(bytes.data(), "CZC1", 4) != 0) return Error::BadMagic;
    const std::uint64_t areaSize = bytes.size() - kDataStart;
    BitmapFont font;
    std::array<std::uint64_t, 256> histogram{};
    // Starts at 1, so largestValue is never 0, even for a font without glyphs.
    unsigned largest = 1;
    for (std::size_t code = 0; code < 256; ++code) {
        const std::uint32_t offset = u32le(bytes, 8 + code * 4);
        if (offset == kNoGlyph) continue;
        // The first test keeps the subtraction in the second from wrapping. The 16 bytes are the
        // glyph's head, of which only width and height are read here.
        if (offset > areaSize || areaSize - offset < 16) return Error::Truncated;
        const std::size_t head = kDataStart + offset;
        const std::uint32_t width = u32le(bytes, head);
        const std::uint32_t height = u32le(bytes, head + 4);
        // Two 32-bit factors cannot overflow 64 bits, so a huge glyph fails the next check instead
        // of wrapping past it.
        const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
        if (areaSize - offset - 16 < count) return Error::Truncated;
        BitmapGlyph& glyph = font.glyphs[code];
        glyph.values = bytes.substr(head + 16, static_cast<std::size_t>(count));
        glyph.valueCount = count;
        glyph.width = width;
        glyph.height = height;
        glyph.present = true;
        if (height > font.tallest) font.tallest = height;
        for (char c : glyph.values) {
            const auto v = static_cast<std::uint8_t>(c);
            ++histogram[v];
            if (v > largest) largest = v;
        }
    }
    font.largestValue = static_cast<std::uint8_t>(largest);
    std::size_t best = 0;
    for (std::size_t v = 1; v < 256; ++v) {
        // On a tie the lower value wins, and a font without any values yields 0.
        if (histogram[v] > histogram[best]) best = v;
    }
    font.mostFrequentValue = static_cast<std::uint8_t>(best);
    return font;
}

// Takes each glyph from the variant where it has one, else from the base, and lays them out anew
// with fresh offsets. The result has the same format as the inputs, so parseBitmapFont can read
// it.
Result<std::string> mergeBitmapFonts(std::string_view base, std::string_view variant) {
    HV_TRY_ASSIGN(const BitmapFont baseFont, parseBitmapFont(base));
    HV_TRY_ASSIGN(const BitmapFont variantFont, parseBitmapFont(variant));
    const std::uint8_t e = baseFont.mostFrequentValue;
    const std::uint8_t v = variantFont.mostFrequentValue;
    std::array<std::uint32_t, 256> offsets{};
    std::string area;
    // A font merge is a memory boundary.
    return withMemoryBoundary([&]() -> Result<std::string> {
        for (std::size_t code = 0; code < 256; ++code) {
            const bool fromVariant = variantFont.glyphs[code].present;
            const BitmapGlyph& glyph = fromVariant ? variantFont.glyphs[code] : baseFont.glyphs[code];
            if (!glyph.present) {
                offsets[code] = kNoGlyph;
                continue;
            }
            // Glyphs start at multiples of four, so a valid offset can never equal kNoGlyph.
            if (area.size() > 0xFFFFFFFFu) return Error::Overflow;
            offsets[code] = static_cast<std::uint32_t>(area.size());
            // The parsed values start right after the 16-byte head, so stepping back reaches it.
            // It is copied whole, including the 8 bytes the parser does not read.
            const char* head = glyph.values.data() - 16;
            area.append(head, 16);
            const std::size_t valuesAt = area.size();
            area.append(glyph.values);
            // Swaps the two most frequent values in variant glyphs so that both fonts agree on
            // theirs. With e = 0 and v = 3, each 3 becomes 0 and each 0 becomes 3; a swap, unlike
            // a plain replacement, keeps the two distinct.
            if (fromVariant && v != e) {
                for (std::size_t i = valuesAt; i < area.size(); ++i) {
                    const auto value = static_cast<std::uint8_t>(area[i]);
                    if (value == v) area[i] = static_cast<char>(e);
                    else if (value == e) area[i] = static_cast<char>(v);
                }
            }
            while (area.size() % 4 != 0) area.push_back('\0');
        }
        if (area.size() > 0xFFFFFFFFu) return Error::Overflow;
        std::string out;
        out.reserve(kDataStart + area.size());
        out.append("CZC1");
        appendU32(out, static_cast<std::uint32_t>(area.size()));
        for (std::uint32_t offset : offsets) appendU32(out, offset);
        out.append(area);
        return out;
    });
}

Result<std::string> bitmapFontPath(std::string_view name) { return fitting(text::cat("fonts/", name, "_1.fnt"), 256); }

Result<std::string> fontTablePath(std::string_view name, std::size_t capacity) {
    return fitting(text::cat("fonts/", name, ".fnt"), capacity);
}

Result<std::string> bitmapFontBaseName(std::string_view name) { return fitting(text::cat(name, "_1"), 48); }

Result<std::optional<std::string>> localizedFontName(std::string_view name, std::uint32_t language) {
    // Languages 2 to 9 index the eight suffixes, 2 giving "_pl" and 9 "_hu". Others have no
    // variant, which is an empty optional and not an error.
    if (language < 2 || language > 9) return std::optional<std::string>{};
    HV_TRY_ASSIGN(std::string localized, fitting(text::cat(name, "_", language, kLanguageSuffixes[language - 2]), 64));
    return std::optional<std::string>(std::move(localized));
}

// Fails only when the base path does not fit or the base cannot be read. A base that does not
// parse makes the merge fail and is returned as it is, leaving the error to the caller's own
// parse.
Result<std::string> readFontFile(const AssetReader& reader, std::string_view name, std::uint32_t language) {
    HV_TRY_ASSIGN(const std::string path, bitmapFontPath(name));
    auto base = reader(path);
    if (!base) return base.error();
    auto variantName = localizedFontName(name, language);
    if (!variantName || !*variantName) return std::move(base).value();
    auto variantPath = fontTablePath(**variantName);
    if (!variantPath) return std::move(base).value();
    auto variant = reader(*variantPath);
    if (!variant) return std::move(base).value();
    auto merged = mergeBitmapFonts(*base, *variant);
    if (!merged) return std::move(base).value();
    return std::move(merged).value();
}

Result<std::unique_ptr<OwnedBitmapFont>> loadBitmapFont(const AssetReader& reader, std::string_view name,
                                                        std::uint32_t language) {
    return withMemoryBoundary([&]() -> Result<std::unique_ptr<OwnedBitmapFont>> {
        HV_TRY_ASSIGN(std::string bytes, readFontFile(reader, name, language));
        auto owned = std::make_unique<OwnedBitmapFont>();
        // The bytes move to their final place before parsing, because the glyphs will point into
        // them. Handing on the unique_ptr later does not move the object itself.
        owned->bytes = std::move(bytes);
        HV_TRY_ASSIGN(owned->font, parseBitmapFont(owned->bytes));
        return owned;
    });
}

}  // namespace halvren::data
