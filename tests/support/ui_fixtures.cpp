/*
 * Builds the UI's sprite files in memory, so that tests can pack them into archives. A table fixes
 * the archive, entry name, frame count and sizes of each set; uiArchiveEntries encodes every row
 * as a sprite and then appends the icons. A set's number is its row in the table, and together
 * with the frame number it picks the colour in uiFrameColour. Inserting or moving a row therefore
 * recolours the rows that shift, and golden frames that show them change too.
 */
#include "support/ui_fixtures.h"

#include "support/image_fixtures.h"

namespace halvren::testing {

namespace {

constexpr const char* kSprites = "common/sprite.dat";
constexpr const char* kOther = "common/other.dat";

std::vector<std::uint16_t> borderedPixels(std::uint16_t w, std::uint16_t h, std::uint16_t fill) {
    // Widened before the product, since two 16-bit sides multiplied as int could overflow.
    std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h, fill);
    // The complement differs from the fill in every bit, so the border stands out against any
    // fill. A frame one or two pixels wide or high is all border.
    const auto edge = static_cast<std::uint16_t>(~fill);
    for (std::uint16_t y = 0; y < h; ++y)
        for (std::uint16_t x = 0; x < w; ++x)
            if (x == 0 || y == 0 || x + 1 == w || y + 1 == h) px[static_cast<std::size_t>(y) * w + x] = edge;
    return px;
}

SpriteFrameFixture borderedFrame(std::uint16_t w, std::uint16_t h, std::uint16_t fill) {
    return rawFrame(w, h, 0xFFFFFFFF, borderedPixels(w, h, fill));
}

// 128 × 64 with a bordered cell per glyph of the sample's glyph tables.
SpriteFrameFixture glyphSheet(std::uint32_t set) {
    std::vector<std::uint16_t> px(128 * 64, 0);
    // Codes below 32 would take the sheet's two top rows, which stay 0.
    for (int c = 32; c < 128; ++c) {
        // The character code stands in for the frame number, so neighbouring glyphs differ in
        // colour. The cell is 7 wide on an 8-pixel pitch, which leaves a column of 0 between
        // glyphs.
        const std::vector<std::uint16_t> cell = borderedPixels(7, 8, uiFrameColour(set, static_cast<std::uint32_t>(c)));
        // Code 65 is column 1, row 4, so its cell starts at x 8, y 32.
        const int x0 = (c % 16) * 8, y0 = (c / 16) * 8;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 7; ++x) px[static_cast<std::size_t>(y0 + y) * 128 + x0 + x] = cell[y * 7 + x];
    }
    return rawFrame(128, 64, 0xFFFFFFFF, px);
}

// An icon: a bordered square inside a transparent ring of three pixels, so
// that its drop shadow shows.
std::string iconSprite(std::uint32_t set, std::uint16_t frames, std::uint16_t side) {
    std::vector<SpriteFrameFixture> list;
    for (std::uint16_t f = 0; f < frames; ++f) {
        std::vector<std::uint16_t> px(static_cast<std::size_t>(side) * side, 0);
        // The whole frame starts out transparent; only the pixels the square covers are switched
        // to opaque below.
        std::vector<bool> clear(px.size(), true);
        // Needs a side above 6: 24 leaves a square of 18, 6 leaves none, and 5 would wrap to
        // 65535.
        const std::uint16_t inner = static_cast<std::uint16_t>(side - 6);
        const std::vector<std::uint16_t> square = borderedPixels(inner, inner, uiFrameColour(set, f));
        for (std::uint16_t y = 0; y < inner; ++y)
            for (std::uint16_t x = 0; x < inner; ++x) {
                // Shifted by the ring's three pixels both ways: with side 24 the square's first
                // pixel lands at 3 * 24 + 3 = 75.
                const std::size_t at = static_cast<std::size_t>(y + 3) * side + x + 3;
                px[at] = square[static_cast<std::size_t>(y) * inner + x];
                clear[at] = false;
            }
        list.push_back(runLengthFrame(side, side, px, clear));
    }
    return writeSprite(list);
}

}  // namespace

const std::vector<UiSpriteFixture>& uiSpriteFixtures() {
    // Built once, on the first call, and shared by reference afterwards. Fields are positional:
    // the two zeros in the fonts row keep frame 0 at the common size and are there to reach the
    // glyphSheet flag.
    static const std::vector<UiSpriteFixture> sets = {
        {kSprites, "game_box.spr", 47, 40, 24},          // the HUD
        {kSprites, "FighterInfo.spr", 12, 48, 16},
        {kSprites, "border.spr", 4, 16, 16},
        {kSprites, "HeroStats.spr", 19, 64, 32},         // the hero panel
        {kSprites, "inventory.spr", 10, 96, 64},
        {kSprites, "GiveMan.spr", 5, 48, 32},            // the quantity popup
        {kSprites, "ebox.spr", 8, 64, 16},               // the action popup
        {kSprites, "examine_box.spr", 4, 96, 48},        // the loot screen
        {kSprites, "GScrollBar.spr", 3, 12, 24},
        {kSprites, "item_list.spr", 2, 80, 52},          // the short list
        {kSprites, "WeaponSkill.spr", 6, 48, 24},
        {kSprites, "raport.spr", 4, 96, 48},             // the battle report
        {kSprites, "mouse.spr", 8, 16, 16},              // one frame per cursor kind
        {kSprites, "sejf.spr", 13, 34, 34, 220, 240},    // the keypad: its face, then the lit keys
        {kSprites, "fonts.spr", 3, 16, 16, 0, 0, true},  // the digits: frame 2 the glyph sheet
        {kSprites, "intro.spr", 3, 640, 40},             // the signature strip
        {kSprites, "dialog_box.spr", 2, 24, 24, 600, 80},
        {kOther, "pila.spr", 5, 64, 64},                 // the loading animation
    };
    return sets;
}

std::uint16_t uiFrameColour(std::uint32_t set, std::uint32_t frame) {
    // Spread over the 565 cube; never black, so a drawn frame always shows.
    const std::uint32_t k = set * 37u + frame * 11u + 5u;
    // Red and blue stay within 3 to 30 and green within 6 to 61, so they fit their 5 and 6 bits
    // and neither the colour nor its complement is 0. Set 0, frame 0 has k = 5, which gives r 10,
    // g 15, b 28, or 0x51FC. The colour depends only on k modulo 56, so a set's frames repeat
    // after 56; the longest set in the table has 47.
    const std::uint16_t r = static_cast<std::uint16_t>((k * 7u) % 28u + 3u);
    const std::uint16_t g = static_cast<std::uint16_t>((k * 13u) % 56u + 6u);
    const std::uint16_t b = static_cast<std::uint16_t>((k * 5u) % 28u + 3u);
    return static_cast<std::uint16_t>((r << 11) | (g << 5) | b);
}

std::string uiSpriteSet(std::uint32_t set, std::uint16_t frames, std::uint16_t width, std::uint16_t height) {
    std::vector<SpriteFrameFixture> list;
    for (std::uint16_t f = 0; f < frames; ++f) list.push_back(borderedFrame(width, height, uiFrameColour(set, f)));
    return writeSprite(list);
}

std::vector<SampleArchiveEntry> uiArchiveEntries() {
    std::vector<SampleArchiveEntry> entries;
    const std::vector<UiSpriteFixture>& sets = uiSpriteFixtures();
    // The row index i is the set number handed to the colour function.
    for (std::uint32_t i = 0; i < sets.size(); ++i) {
        const UiSpriteFixture& s = sets[i];
        std::vector<SpriteFrameFixture> frames;
        for (std::uint16_t f = 0; f < s.frames; ++f) {
            // Frame 0 of such a set stays an ordinary bordered frame. Frames 1 and 2 come out
            // identical, because the sheet depends on the set number alone.
            if (s.glyphSheet && (f == 1 || f == 2)) {
                frames.push_back(glyphSheet(i));
                continue;
            }
            // firstWidth switches both sizes over: a row with only firstHeight set would keep the
            // common size.
            const bool first = f == 0 && s.firstWidth != 0;
            frames.push_back(borderedFrame(first ? s.firstWidth : s.width, first ? s.firstHeight : s.height,
                                           uiFrameColour(i, f)));
        }
        entries.push_back({s.archive, s.entry, writeSprite(frames)});
    }
    // The icons take set numbers 40 to 45, clear of the table's rows 0 to 17.
    entries.push_back({kSprites, "icons\\rat.spr", iconSprite(40, 2, 24)});
    entries.push_back({kSprites, "icons\\pistol.spr", iconSprite(41, 1, 20)});
    // A hero's portrait: frame 1 the panels', 2 the strip's, 3 greyed.
    entries.push_back({kSprites, "icons\\hero.spr", iconSprite(42, 4, 36)});
    entries.push_back({kSprites, "icons\\gun.spr", iconSprite(43, 2, 40)});
    entries.push_back({kSprites, "icons\\clip.spr", iconSprite(44, 2, 28)});
    entries.push_back({kSprites, "icons\\pistolet.spr", iconSprite(45, 2, 44)});  // the skill icon of weapon 49
    return entries;
}

}  // namespace halvren::testing
