/*
 * Builds the sample game's entries in memory: pictures, fonts, class texts, language texts and one
 * level. The helpers compute each picture from simple arithmetic, so the bytes are the same on
 * every run, and sampleGameEntries files them under archive and entry names. The names that tests
 * look up come from sampleGamePictures, which keeps both sides in step. Several entries refer to
 * each other by name, number or size, so a change to one often needs a change to its partner.
 */
#include "support/sample_game.h"

#include <cstdlib>
#include <map>

#include "support/font_fixtures.h"
#include "support/image_fixtures.h"
#include "support/jpeg_fixture.h"
#include "support/menu_fixtures.h"
#include "support/ui_fixtures.h"

namespace halvren::testing {

namespace {

// RGB565 values: five bits of red on top, six of green, five of blue.
constexpr std::uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

std::string quadrantBackground() {
    std::vector<BackgroundTileFixture> tiles;
    const std::uint16_t colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (std::uint32_t q = 0; q < 4; ++q) {
        // The low bit of q picks the column and the high bit the row: q = 2 gives the tile at (0,
        // 240), the blue one at the bottom left.
        tiles.push_back({(q % 2) * 320, (q / 2) * 240, 320, 240, std::vector<std::uint16_t>(320 * 240, colours[q])});
    }
    return writeBackground(640, 480, tiles);
}

// A frame of a filled diamond on a transparent square, shifted by `phase`.
SpriteFrameFixture diamondFrame(std::uint16_t size, std::uint16_t colour, std::uint32_t phase) {
    std::vector<std::uint16_t> px(static_cast<std::size_t>(size) * size, colour);
    std::vector<bool> clear(px.size());
    const int c = size / 2;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // d is the distance from the centre counted in steps along x and y, which makes lines
            // of equal d diamonds.
            const int d = std::abs(x - c) + std::abs(y - c);
            // A larger phase shrinks the diamond: at size 32, c is 16, so phase 0 keeps pixels up
            // to d = 16 and phase 8 only those up to d = 8. Every fourth ring is white, so the
            // shape has visible detail inside.
            clear[y * size + x] = d > c - static_cast<int>(phase);
            if (d % 4 == 0) px[y * size + x] = kWhite;
        }
    return runLengthFrame(size, size, px, clear);
}

std::string sampleTexture() {
    std::string texels;
    // Appends seven levels, from 64 texels a side down to 1, largest first. The loop ends because
    // 1 / 2 is 0.
    for (std::uint32_t s = 64; s >= 1; s /= 2) {
        std::vector<std::uint8_t> rgba;
        for (std::uint32_t y = 0; y < s; ++y)
            for (std::uint32_t x = 0; x < s; ++x) {
                // Eight checker squares fit across a level whatever its size: at s = 64 a square
                // is 8 texels wide, at s = 8 it is one. From s = 4 down, x * 8 / s is always even,
                // so those levels are plain dark.
                const bool dark = ((x * 8 / s) + (y * 8 / s)) % 2 == 0;
                rgba.insert(rgba.end(), {static_cast<std::uint8_t>(dark ? 40 : 220), 160,
                                         static_cast<std::uint8_t>(dark ? 200 : 60), 255});
            }
        texels += argb8888Texels(rgba);
    }
    return write3df("argb8888", 1, 64, 1, 1, "", texels);
}

// A CZC1 font of blocky glyphs for the digits and capital letters.
std::string sampleBitmapFont(std::uint32_t height) {
    std::map<std::uint8_t, GlyphFixture> glyphs;
    // The left column and top row are solid, and the code shifts the diagonal stripes, so
    // neighbouring codes differ. Codes three apart, such as '0' and '3', share a pattern. A height
    // of 10 gives a width of 6.
    auto add = [&](std::uint8_t code) {
        GlyphFixture g;
        g.width = height / 2 + 1;
        g.height = height;
        for (std::uint32_t y = 0; y < g.height; ++y)
            for (std::uint32_t x = 0; x < g.width; ++x)
                g.values.push_back(static_cast<std::uint8_t>((x == 0 || y == 0 || (x + y + code) % 3 == 0) ? 3 : 0));
        glyphs[code] = g;
    };
    for (std::uint8_t c = '0'; c <= '9'; ++c) add(c);
    for (std::uint8_t c = 'A'; c <= 'Z'; ++c) add(c);
    // Lower-case letters get glyphs too; a code outside these three ranges, such as a space, has
    // none.
    for (std::uint8_t c = 'a'; c <= 'z'; ++c) add(c);
    return writeBitmapFont(glyphs);
}

// Places codes 32 to 127 on a grid of 8-texel cells, 16 codes to a row: 'A' is 65, so it sits at x
// = 8, y = 32. sampleAtlas draws its blocks on the same grid, so the two must change together.
std::string sampleGlyphTable() {
    std::map<std::uint8_t, RectFixture4096> rects;
    for (int c = 32; c < 128; ++c) rects[static_cast<std::uint8_t>(c)] = {(c % 16) * 8, (c / 16) * 8, 7, 8};
    return writeFontRects4096(rects);
}

// The glyph-sprite numbers' table: each glyph's baseline the top of its row
// on the sheet, so that every row lands on the same line.
std::string sampleSpriteGlyphTable() {
    std::map<std::uint8_t, RectFixture6144> rects;
    for (int c = 32; c < 128; ++c) {
        const int x = (c % 16) * 8, y = (c / 16) * 8;
        // Here the cell is given by its corners: 'A' runs from (8, 32) to (14, 39), the extent of
        // the solid block in sampleAtlas, and the last value repeats y as the baseline.
        rects[static_cast<std::uint8_t>(c)] = {x, y, x + 6, y + 7, 7, y};
    }
    return writeFontRects6144(rects);
}

// Each 8 × 8 cell holds a solid block 6 wide and 7 high; the empty columns and row keep
// neighbouring glyphs apart. Every code therefore looks the same.
std::string sampleAtlas() {
    std::string texels;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) texels.push_back(static_cast<char>((x % 8 < 6 && y % 8 < 7) ? 0xFF : 0));
    return write3df("a8", 128, 128, 1, 1, "", texels);
}

}  // namespace

SampleGamePictures sampleGamePictures() {
    const std::string level(kSampleLevel);
    // The texture's file name is the one sampleBlockModel gives its mesh, so renaming it here
    // leaves those models without their texture.
    return {"background\\" + level + ".bkg", "door.spr", "gfx_3d\\textures\\sample.3df"};
}

std::vector<SampleArchiveEntry> sampleGameEntries() {
    const std::string level(kSampleLevel);
    const SampleGamePictures pictures = sampleGamePictures();
    std::vector<SampleArchiveEntry> entries;
    const std::string other = "common/other.dat", lang = "common/lang.dat";

    // Classes of every group, a hero, textures and fonts.
    entries.push_back({other, "classes\\base_fighter.s", "// shared by the fighters\nnameID = 501;\n"});
    // Pulls in base_fighter.s, so nameID comes from the included text and health from this one.
    // With the comment styles in the other classes, a reader of these texts meets includes, line
    // comments and a block comment.
    entries.push_back({other, "classes\\ft_guard.ss", "#include base_fighter.s\nhealth = 30;\n"});
    entries.push_back({other, "classes\\cw_pistol.s", "nameID = 601; // a weapon\n"});
    entries.push_back({other, "classes\\wp_knife.ss", "nameID = 602;\n"});
    entries.push_back({other, "classes\\ca_medkit.s", "nameID = 701;\n"});
    entries.push_back({other, "classes\\ci_key.s", "/* the harbour key */ nameID = 702;\n"});
    entries.push_back({other, "heroes\\vera.hro", "nameID = 1;\n"});
    entries.push_back({other, pictures.textureEntry, sampleTexture()});
    entries.push_back({other, "gfx_3d\\textures\\3d_msg_1.3df", sampleAtlas()});
    entries.push_back({other, "3d_msg_1.fnt", sampleGlyphTable()});
    entries.push_back({other, "02_hp.fnt", sampleSpriteGlyphTable()});
    entries.push_back({other, "03_sejf.fnt", sampleGlyphTable()});
    entries.push_back({other, "03_small_1.fnt", sampleBitmapFont(10)});
    entries.push_back({other, "04_system_1.fnt", sampleBitmapFont(12)});
    entries.push_back({other, "02_dialog_1.fnt", sampleBitmapFont(14)});

    // UI sprites, glyph sheets and icons.
    for (SampleArchiveEntry& e : uiArchiveEntries()) entries.push_back(std::move(e));
    // The returned vector lives until its loop ends, so the strings can be moved out of it instead
    // of copied.
    for (SampleArchiveEntry& e : menuArchiveEntries()) entries.push_back(std::move(e));

    // Texts: numbered texts with the edition language, examine texts, credits.
    entries.push_back({lang, "string.tab", "// sample texts\n1=New game\n2=Load game\n49=pistol\n98=hunting rifle\n1022=chaingun\n950=1\n"});
    // 702 is the nameID of ci_key.s, which ties this examine text to the key.
    entries.push_back({lang, "items.inf", "ITEM_EXAMINE: 702\nA brass key.\nIt smells of the sea.\n"});
    entries.push_back({lang, "activeareas.inf", "AREA_EXAMINE: 10\nThe harbour gate.\n"});
    entries.push_back({lang, "credits.inf", "#1\nSample game\nMade by: the fixture writers\n"});

    // The level's pictures, then its data files.
    const std::string levelSprites = level + "/sprite.dat";
    entries.push_back({levelSprites, pictures.backgroundEntry, quadrantBackground()});
    entries.push_back({levelSprites, pictures.spriteEntry,
                       writeSprite({diamondFrame(32, kGreen, 0), diamondFrame(32, kGreen, 4), diamondFrame(32, kGreen, 8)})});
    std::vector<std::uint8_t> sky;
    // The factors keep both gradients inside a byte: x * 3 reaches 237 and 255 - y * 4 falls to
    // 19.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) sky.insert(sky.end(), {static_cast<std::uint8_t>(x * 3), 120, static_cast<std::uint8_t>(255 - y * 4)});
    entries.push_back({levelSprites, "sky.jpg", writeJpeg(80, 60, sky)});
    // The include names a text held in common/other.dat, so resolving it has to cross from the
    // level's archive to the common one.
    entries.push_back({level + "/other.dat", "guide.hro", "#include base_fighter.s\n"});
    // The level's objects: the sprite archive names them, the level's data
    // files hold their classes. The guard takes the variables file's values.
    const std::pair<const char*, const char*> objects[] = {
        {"sample.lev",
         "int perspective;\nfloat eye_x;\nfloat eye_y;\nfloat eye_z;\nfloat target_x;\nfloat target_y;\nfloat target_z;\n"
         "float fov;\nfunction initCamera() { perspective = 1; eye_y = -400; eye_z = 600; target_y = 100; fov = 60; }\n"},
        {"guard.act", "int strength;\nstring name;\nfloat x;\nfloat y;\nfunction init() { x = 84; y = 60; }\n"},
        {"torch.ba", "int frame;\nfloat frames_per_second;\n"},
        {"exit.are", "int visited;\n"},
    };
    for (const auto& [name, text] : objects) {
        // The empty entry supplies just the object's name; its text goes into the level's
        // other.dat under the same name.
        entries.push_back({levelSprites, name, ""});
        entries.push_back({level + "/other.dat", name, text});
    }
    // The size has to equal that of quadrantBackground, since the walk maps and the depth buffer
    // are derived from it.
    for (SampleArchiveEntry& e : writeSampleLevelFiles(kSampleLevel, 640, 480)) entries.push_back(std::move(e));
    return entries;
}

}  // namespace halvren::testing
