/*
 * Draws the menu's fonts, textures, sprites and title model in code and packs them as archive
 * entries. One pixel face, kFace, feeds both atlas fonts and the credits font; the atlas and its
 * glyph table work out cell positions separately and must agree. Textures are colour functions
 * over the unit square, sampled by menuTexture into 32-bit texels. The title model is assembled
 * from flat parts on a single bone, with its frames and clip range written to match.
 * menuArchiveEntries calls all of these and fixes the names under which the results are stored.
 */
#include "support/menu_fixtures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "support/byte_writer.h"
#include "support/font_fixtures.h"
#include "support/image_fixtures.h"
#include "support/level_fixtures.h"

namespace halvren::testing {

namespace {

constexpr const char* kOther = "common/other.dat";
constexpr const char* kSprites = "common/sprite.dat";

// 5 × 7 rows, most significant of five bits on the left.
struct PixelGlyph {
    char code;
    // Only the low five bits count: 0x0E is 01110, which lights columns 1 to 3.
    std::array<std::uint8_t, 7> rows;
};
constexpr PixelGlyph kFace[] = {
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}}, {'b', {0x10, 0x10, 0x1E, 0x11, 0x11, 0x11, 0x1E}},
    {'c', {0x00, 0x00, 0x0E, 0x10, 0x10, 0x11, 0x0E}}, {'d', {0x01, 0x01, 0x0F, 0x11, 0x11, 0x11, 0x0F}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}}, {'f', {0x06, 0x09, 0x08, 0x1C, 0x08, 0x08, 0x08}},
    {'g', {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x0E}}, {'h', {0x10, 0x10, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'i', {0x04, 0x00, 0x0C, 0x04, 0x04, 0x04, 0x0E}}, {'j', {0x02, 0x00, 0x06, 0x02, 0x02, 0x12, 0x0C}},
    {'k', {0x10, 0x10, 0x12, 0x14, 0x18, 0x14, 0x12}}, {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'m', {0x00, 0x00, 0x1A, 0x15, 0x15, 0x11, 0x11}}, {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}},
    {'o', {0x00, 0x00, 0x0E, 0x11, 0x11, 0x11, 0x0E}}, {'p', {0x00, 0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10}},
    {'q', {0x00, 0x0F, 0x11, 0x11, 0x0F, 0x01, 0x01}}, {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}},
    {'s', {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}}, {'t', {0x08, 0x08, 0x1C, 0x08, 0x08, 0x09, 0x06}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}}, {'v', {0x00, 0x00, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'w', {0x00, 0x00, 0x11, 0x11, 0x15, 0x15, 0x0A}}, {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
    {'y', {0x00, 0x11, 0x11, 0x11, 0x0F, 0x01, 0x0E}}, {'z', {0x00, 0x00, 0x1F, 0x02, 0x04, 0x08, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {' ', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
};

// Points outside the face read as unlit, so callers can pass the gaps around a glyph without
// checking. The bounds tests must stay ahead of the row lookup, which would otherwise index past
// the array. Column 0 is bit 4 and column 4 is bit 0.
bool facePixel(const PixelGlyph& g, int x, int y) { return x >= 0 && x < 5 && y >= 0 && y < 7 && ((g.rows[y] >> (4 - x)) & 1) != 0; }

// The menu fonts: each glyph's 18 × 18 rectangle holds the face doubled at
// (2, 2), so a glyph advances 12 pixels; the glow face is one pixel bolder.
constexpr int kCell = 20, kGlyphSide = 18, kAtlasSide = 256, kPerRow = kAtlasSide / kCell;

// Twelve 20-pixel cells fit across the 256-pixel side, so the 40 glyphs take four rows. Glyph 13,
// for example, starts at (20, 20). A longer face still has to fit the square, as the write below
// does not check the index.
std::string menuAtlas(bool glow) {
    std::string alpha(static_cast<std::size_t>(kAtlasSide) * kAtlasSide, '\0');
    for (std::size_t i = 0; i < std::size(kFace); ++i) {
        const int cx = static_cast<int>(i % kPerRow) * kCell, cy = static_cast<int>(i / kPerRow) * kCell;
        for (int y = 0; y < kGlyphSide; ++y)
            for (int x = 0; x < kGlyphSide; ++x) {
                // The tests for x and y of at least 2 are needed because integer division rounds
                // toward zero: x = 1 gives -1 / 2 = 0, which would light column 0 one pixel too
                // early.
                bool on = facePixel(kFace[i], (x - 2) / 2, (y - 2) / 2) && x >= 2 && y >= 2;
                // The glow repeats the lookup with the point moved one pixel back or forward along
                // x or y, and stops at the first hit. The checks against zero guard the moved
                // coordinate from the same rounding toward zero.
                if (glow)
                    for (int d = -1; d <= 1 && !on; ++d)
                        on = (x - 2 + d >= 0 && facePixel(kFace[i], (x - 2 + d) / 2, (y - 2) / 2)) ||
                             (y - 2 + d >= 0 && facePixel(kFace[i], (x - 2) / 2, (y - 2 + d) / 2));
                if (on) alpha[static_cast<std::size_t>(cy + y) * kAtlasSide + cx + x] = static_cast<char>(0xFF);
            }
    }
    // Grey on black, as the additive and darkening modes add and take the colour.
    return write3df("i8", kAtlasSide, kAtlasSide, 1, 1, "", alpha);
}

// Uses the cell formula and the kFace order of menuAtlas, so a change to one has to be made in
// both. The 18-pixel rectangle in a 20-pixel cell leaves two empty pixels between neighbours.
std::string menuGlyphTable() {
    std::map<std::uint8_t, RectFixture4096> rects;
    for (std::size_t i = 0; i < std::size(kFace); ++i)
        rects[static_cast<std::uint8_t>(kFace[i].code)] = {static_cast<int>(i % kPerRow) * kCell,
                                                            static_cast<int>(i / kPerRow) * kCell, kGlyphSide, kGlyphSide};
    return writeFontRects4096(rects);
}

// A one-level argb8888 texture of the given side.
std::string menuTexture(std::uint32_t side, const std::function<std::array<std::uint8_t, 4>(float, float)>& at) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < side; ++y)
        for (std::uint32_t x = 0; x < side; ++x) {
            // Samples at pixel centres, so u and v never reach 0 or 1: a side of 16 runs from
            // 0.03125 to 0.96875. Rows go from the top down, so v grows downwards.
            const auto p = at((static_cast<float>(x) + 0.5f) / side, (static_cast<float>(y) + 0.5f) / side);
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    return write3df("argb8888", side, side, 1, 1, "", argb8888Texels(rgba));
}

// Clamps before scaling, so the colour functions may run below 0 or above 1; a disc's negative
// values outside its radius simply become 0.
std::uint8_t menuByte(float v) { return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); }
// Distance from the texture's centre, doubled so that it is 1 at the middle of each edge and about
// 1.41 in the corners.
float distance(float u, float v) { return std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f; }

// Frames of one flat colour in a light border.
SpriteFrameFixture flatFrame(std::uint16_t w, std::uint16_t h, std::uint16_t fill) {
    std::vector<std::uint16_t> px(static_cast<std::size_t>(w) * h, fill);
    // The border is two pixels wide on each side; at a width of 320 it covers columns 0, 1, 318
    // and 319. Adding 2 to x, rather than taking it from w, keeps the test right for very small
    // frames.
    for (std::uint16_t y = 0; y < h; ++y)
        for (std::uint16_t x = 0; x < w; ++x)
            if (x < 2 || y < 2 || x + 2 >= w || y + 2 >= h) px[static_cast<std::size_t>(y) * w + x] = rgb565(230, 230, 200);
    return rawFrame(w, h, 0xFFFFFFFF, px);
}

std::string creditsFont() {
    std::map<std::uint8_t, GlyphFixture> glyphs;
    for (const PixelGlyph& g : kFace) {
        GlyphFixture glyph;
        glyph.width = 13;  // 12 of face and gap, advancing 12
        glyph.height = 16;
        // Halving the coordinates doubles the face to 10 × 14 pixels. Columns 10 to 12 and rows 14
        // and 15 fall outside the face, and facePixel leaves them blank.
        for (std::uint32_t y = 0; y < glyph.height; ++y)
            for (std::uint32_t x = 0; x < glyph.width; ++x)
                glyph.values.push_back(facePixel(g, static_cast<int>(x) / 2, static_cast<int>(y) / 2) ? 1 : 0);
        glyphs[static_cast<std::uint8_t>(g.code)] = glyph;
        // The face has no capitals, so each capital code gets the picture of its small letter.
        if (g.code >= 'a' && g.code <= 'z') glyphs[static_cast<std::uint8_t>(g.code - 'a' + 'A')] = glyph;
    }
    // Replaces the 13-pixel space that the loop made from the face's last entry with a narrower
    // one, so this has to come after the loop.
    GlyphFixture blank;
    blank.width = 9;
    blank.height = 16;
    blank.values.assign(blank.width * blank.height, 0);
    glyphs[' '] = blank;
    return writeBitmapFont(glyphs);
}

// The title model: an upright diamond emblem with a crossbar, one bone,
// turning about its vertical axis once a second on its "menu" clip (30
// frames). Model units, y up; the menu draws it 32.2 pixels a unit.
MeshSpec titlePart(std::string name, std::vector<std::array<float, 2>> corners, std::string texture) {
    MeshSpec mesh;
    mesh.name = std::move(name);
    // The bounding box starts from the first corner and grows over the rest; it then spreads the
    // whole texture over the part. There must be at least one corner, and the corners must differ
    // in both x and y, or the divisions below are by zero.
    float left = corners[0][0], right = left, bottom = corners[0][1], top = bottom;
    for (const auto& c : corners) {
        left = std::min(left, c[0]), right = std::max(right, c[0]);
        bottom = std::min(bottom, c[1]), top = std::max(top, c[1]);
    }
    for (const auto& c : corners)
        mesh.vertices.push_back({c[0], c[1], 0, (c[0] - left) / (right - left), (top - c[1]) / (top - bottom)});
    // Ranges and weights grow together, so vertex i owns just the weight entry at index i, on bone
    // 0.
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) {
        mesh.weightRanges.push_back({i, i + 1});
        mesh.weights.push_back({0, 100});
    }
    // A fan from the first corner.
    for (std::uint32_t i = 1; i + 1 < mesh.vertices.size(); ++i) mesh.triangles.push_back({0, i, i + 1});
    mesh.textureName = std::move(texture);
    return mesh;
}

ModelSpec titleModel() {
    ModelSpec spec;
    spec.name = "menu";
    spec.bones = {{0, 0, 0}};
    // The emblem's first corner is its centre, the hub of the triangle fan. The top corner is
    // listed again at the end because the fan does not close itself: six corners give four
    // triangles, one for each quarter of the diamond. The bar needs no hub, and its four corners
    // give two triangles.
    spec.meshes = {titlePart("emblem", {{0, 0}, {0, 3.2f}, {-2.2f, 0}, {0, -3.2f}, {2.2f, 0}, {0, 3.2f}},
                             "gfx_3d\\textures\\menu_emblem.3df"),
                   titlePart("bar", {{-3.4f, 0.35f}, {-3.4f, -0.35f}, {3.4f, -0.35f}, {3.4f, 0.35f}}, "menu_bar.3df")};
    return spec;
}

// 30 frames of one bone turned by 12 degrees a frame about the vertical axis.
std::string titleFrames() {
    constexpr std::uint32_t kFrames = 30;
    std::string out;
    // The count comes first, then 12 floats for each frame, then a block of 6 zero floats for each
    // frame. For 30 frames that is 360 floats followed by 180.
    putU32(out, kFrames);
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        const float a = static_cast<float>(f) * 12.0f * 3.14159265f / 180.0f;
        // Three rows of a rotation about y, then a zero offset. Frame 0 is the identity and frame
        // 29 stands at 348 degrees, so going back to frame 0 is one more step of 12 degrees and
        // the turn has no repeated pose.
        const float m[12] = {std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a), 0, 0, 0};
        for (float v : m) putF32(out, v);
    }
    for (std::uint32_t f = 0; f < kFrames * 6; ++f) putF32(out, 0.0f);
    return out;
}

}  // namespace

std::vector<SampleArchiveEntry> menuArchiveEntries() {
    std::vector<SampleArchiveEntry> entries;
    // Both fonts use the same rectangles, because the glow thickens a glyph inside its cell
    // without moving it.
    entries.push_back({kOther, "3d_menu_1.fnt", menuGlyphTable()});
    entries.push_back({kOther, "gfx_3d\\textures\\3d_menu_1.3df", menuAtlas(false)});
    entries.push_back({kOther, "3d_menug_1.fnt", menuGlyphTable()});
    entries.push_back({kOther, "gfx_3d\\textures\\3d_menug_1.3df", menuAtlas(true)});
    // The title logo: a warm banner with three bars.
    entries.push_back({kOther, "gfx_3d\\textures\\vardun.3df", menuTexture(64, [](float u, float v) {
                           // Inside a bar the green is constant; elsewhere it climbs from about
                           // 0.2 at the left to 0.7 at the right.
                           const bool bar = (v > 0.3f && v < 0.4f) || (v > 0.5f && v < 0.6f) || (v > 0.7f && v < 0.8f);
                           return std::array<std::uint8_t, 4>{220, menuByte(bar ? 0.9f : 0.5f * u + 0.2f), 60, 255};
                       })});
    // The light and the backdrop: soft discs, the backdrop bluish.
    entries.push_back({kOther, "gfx_3d\\textures\\vardun-light.3df", menuTexture(64, [](float u, float v) {
                           const std::uint8_t g = menuByte(1.0f - distance(u, v));
                           return std::array<std::uint8_t, 4>{g, g, g, 255};
                       })});
    entries.push_back({kOther, "gfx_3d\\textures\\white_circle.3df", menuTexture(64, [](float u, float v) {
                           const float d = 1.0f - distance(u, v);
                           return std::array<std::uint8_t, 4>{menuByte(d * 0.3f), menuByte(d * 0.4f), menuByte(d * 0.8f), 255};
                       })});
    // The flare: a vertical streak; the lenses: a ring and a small disc.
    entries.push_back({kOther, "gfx_3d\\textures\\menuflare.3df", menuTexture(32, [](float u, float v) {
                           // The first factor falls to zero a sixth of the width from the centre
                           // line, the second only at the top and bottom edges. The second stays
                           // positive at the sampled points, so outside the streak the product is
                           // negative and clamps to black.
                           const float d = (1.0f - std::fabs(u - 0.5f) * 6.0f) * (1.0f - std::fabs(v - 0.5f) * 2.0f);
                           return std::array<std::uint8_t, 4>{menuByte(d * 0.8f), menuByte(d * 0.6f), menuByte(d * 0.3f), 255};
                       })});
    entries.push_back({kOther, "gfx_3d\\textures\\lens.3df", menuTexture(32, [](float u, float v) {
                           const float d = distance(u, v);
                           const float ring = d > 0.7f && d < 0.9f ? 0.5f : 0.0f;
                           return std::array<std::uint8_t, 4>{menuByte(ring * 0.4f), menuByte(ring), menuByte(ring * 0.6f), 255};
                       })});
    entries.push_back({kOther, "gfx_3d\\textures\\lens2.3df", menuTexture(16, [](float u, float v) {
                           const float d = distance(u, v) < 0.8f ? 0.4f : 0.0f;
                           return std::array<std::uint8_t, 4>{menuByte(d), menuByte(d * 0.3f), menuByte(d * 0.8f), 255};
                       })});
    // The slider arrow points right; the caret is a bar.
    entries.push_back({kOther, "gfx_3d\\textures\\strzalka.3df", menuTexture(32, [](float u, float v) {
                           // The half height equals 0.75 - u: at u = 0.25 it spans the full
                           // height, and at u = 0.75 it has shrunk to the tip.
                           const bool in = u > 0.25f && u < 0.75f && std::fabs(v - 0.5f) < (0.75f - u);
                           return std::array<std::uint8_t, 4>{menuByte(in ? 1.0f : 0.0f), menuByte(in ? 0.8f : 0.0f), 0, 255};
                       })});
    entries.push_back({kOther, "gfx_3d\\textures\\kursor.3df", menuTexture(16, [](float u, float) {
                           // On a side of 16 this lights columns 5, 6 and 7, left of the middle.
                           const std::uint8_t g = u > 0.3f && u < 0.5f ? 255 : 0;
                           return std::array<std::uint8_t, 4>{g, g, g, 255};
                       })});
    // The save page's picture frame (frame 0) and its no-picture placeholder (frame 1).
    entries.push_back({kSprites, "save.spr", writeSprite({flatFrame(223, 170, rgb565(60, 50, 40)),
                                                          flatFrame(213, 160, rgb565(90, 30, 30))})});
    entries.push_back({kSprites, "credits.spr", writeSprite({flatFrame(320, 240, rgb565(20, 30, 60))})});
    entries.push_back({kOther, "01_credits_1.fnt", creditsFont()});
    entries.push_back({kOther, "gfx_3d\\menu.msh", mshBytes(titleModel())});
    // The last frame, 29, has to match the 30 frames that titleFrames writes; change the two
    // together.
    entries.push_back({kOther, "gfx_3d\\menu.ani", aniBytes({{"idle", 0, 0, 1.0f, {}}, {"MENU", 0, 29, 1.0f, {}}})});
    entries.push_back({kOther, "gfx_3d\\menu.bfr", titleFrames()});
    // The emblem: gold with a dark rim and a dark centre stripe; the bar a cool steel gradient.
    entries.push_back({kOther, "gfx_3d\\textures\\menu_emblem.3df", menuTexture(64, [](float u, float v) {
                           // This sum is 0 at the centre and 0.5 along the line joining the
                           // middles of the edges. titlePart maps the emblem's outline onto that
                           // line, so the dark band above 0.42 runs just inside the model's edge.
                           const float d = std::fabs(u - 0.5f) + std::fabs(v - 0.5f);
                           const bool dark = d > 0.42f || std::fabs(u - 0.5f) < 0.05f;
                           return std::array<std::uint8_t, 4>{menuByte(dark ? 0.35f : 1.0f), menuByte(dark ? 0.25f : 0.75f),
                                                              menuByte(dark ? 0.1f : 0.2f), 255};
                       })});
    entries.push_back({kOther, "gfx_3d\\textures\\menu_bar.3df", menuTexture(16, [](float, float v) {
                           return std::array<std::uint8_t, 4>{menuByte(0.4f + 0.5f * v), menuByte(0.5f + 0.4f * v), menuByte(0.9f), 255};
                       })});
    return entries;
}

}  // namespace halvren::testing
