/*
 * Paints small effect textures, builds a few simple models and packs them all into the archives of
 * a game folder. One table of effects drives the effect part: each row yields its numbered frames
 * and a descriptor that lists them. The models share one pattern, a mesh with its texture name
 * plus an .ani and a .bfr of the same base name. Everything is gathered in one list first and
 * written as a single archive at the end.
 */
#include "support/effect_fixtures.h"

#include <algorithm>
#include <cmath>

#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/level_fixtures.h"

namespace halvren::testing {

namespace {

// The 8.0f in effectFrame3df is half of this side, written out as a literal, so the two have to
// change together.
constexpr std::uint32_t kSide = 16;

// Expects kSide × kSide pixels of four bytes each, 1024 in all, with red first and alpha last.
std::string texture3df(const std::vector<std::uint8_t>& rgba) {
    return write3df("argb8888", kSide, kSide, 1, 1, "", argb8888Texels(rgba));
}

// A flat square of two triangles facing up, two units a side.
ModelSpec squareModel(const std::string& name, const std::string& texture) {
    ModelSpec spec;
    spec.name = name;
    spec.bones = {{0, 0, 0}};
    MeshSpec mesh;
    mesh.name = "plate";
    mesh.vertices = {{-1, 0, -1, 0, 0}, {1, 0, -1, 1, 0}, {1, 0, 1, 1, 1}, {-1, 0, 1, 0, 1}};
    // Vertex i gets the range {i, i + 1} and the next loop adds exactly one weight for it, so
    // ranges and weights stay in step: four vertices give four of each. A vertex added to the list
    // above is covered by both loops without further change.
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) mesh.weightRanges.push_back({i, i + 1});
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) mesh.weights.push_back({0, 100});
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    mesh.textureName = texture;
    spec.meshes = {mesh};
    return spec;
}

// A standing figure: two upright plates crossed at the middle, `half` model
// units to each side and `height` tall, seen as a box from every side.
ModelSpec figureModel(const std::string& name, const std::string& texture, float half, float height) {
    ModelSpec spec;
    spec.name = name;
    spec.bones = {{0, 0, 0}};
    MeshSpec mesh;
    mesh.name = "body";
    // The first four vertices form the plate in the z = 0 plane and the last four the one in the x
    // = 0 plane, both standing on y = 0. They share no corners, so each plate spans the whole
    // texture from 0 to 1.
    mesh.vertices = {{-half, 0, 0, 0, 0}, {half, 0, 0, 1, 0}, {half, height, 0, 1, 1}, {-half, height, 0, 0, 1},
                     {0, 0, -half, 0, 0}, {0, 0, half, 1, 0}, {0, height, half, 1, 1}, {0, height, -half, 0, 1}};
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) mesh.weightRanges.push_back({i, i + 1});
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) mesh.weights.push_back({0, 100});
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
    mesh.textureName = texture;
    spec.meshes = {mesh};
    return spec;
}

}  // namespace

const std::vector<EffectFixture>& sceneEffectFixtures() {
    // Values follow the field order of EffectFixture: name, blend tag, frame count, red, green,
    // blue, alpha, band. A row that leaves out the last one keeps band false and is drawn as a
    // disc. The list is built on the first call and later calls return the same object, so callers
    // may hold on to the reference.
    static const std::vector<EffectFixture> effects = {
        {"explosion1", "[add]", 20, 255, 160, 40, 255}, {"flame", "[add]", 15, 255, 90, 20, 255},
        {"flare1", "[add]", 4, 255, 255, 160, 255},     {"redcircle", "[alpha]", 4, 200, 0, 0, 255},
        {"poswiata", "[add]", 4, 120, 120, 255, 255},   {"smoke", "[alpha]", 4, 150, 150, 150, 200},
        // The attack visuals'.
        {"LStrike", "[add]", 4, 200, 220, 255, 255, true}, {"ion", "[add]", 4, 80, 255, 120, 255, true},
        {"blaster", "[add]", 4, 255, 80, 200, 255, true},  {"flame2", "[add]", 15, 255, 120, 30, 255},
        {"kula", "[add]", 3, 90, 200, 255, 255},        {"chaingun", "[add]", 2, 255, 230, 90, 255},
        // A rocket's body over the attachment model, its head and its trail.
        {"Rocket", "[add]", 2, 255, 255, 255, 255, true}, {"Rocket1", "[add]", 4, 255, 200, 120, 255},
        {"Trail1", "[add]", 4, 160, 160, 170, 200},
    };
    return effects;
}

std::string effectFrame3df(const EffectFixture& effect, std::uint32_t frame) {
    // Growth is spread over the effect's own frame count: with 20 frames, frame 0 has radius 2,
    // frame 10 has 5 and frame 19 has 7.7, which still fits inside the half side of 8.
    const float radius = std::max(1.0f, 2.0f + static_cast<float>(frame) * 6.0f / static_cast<float>(effect.frames));
    // Starts as transparent black; the disc loop relies on this, since it skips the pixels outside
    // the radius without writing them.
    std::vector<std::uint8_t> rgba(kSide * kSide * 4, 0);
    if (effect.band) {
        // Width of the fade, as a share of the half height. With 4 frames it goes from 0.3 at
        // frame 0 to 0.675 at frame 3, so the fade reaches further in toward the middle as the
        // effect runs. The max keeps a frame count of 0 from dividing by zero.
        const float core = 0.3f + 0.5f * static_cast<float>(frame) / static_cast<float>(std::max(effect.frames, 1u));
        for (std::uint32_t y = 0; y < kSide; ++y) {
            // Distance of the row's centre from the middle, 0.0625 for rows 7 and 8 and 0.9375 for
            // rows 0 and 15.
            const float edge = std::fabs(static_cast<float>(y) + 0.5f - 8.0f) / 8.0f;
            // Rows further than `core` from the edge clamp to full opacity. At frame 0, row 0
            // gives 0.0625 / 0.3, about 0.21, so an alpha of 255 becomes 53, while row 2 already
            // reaches 1.
            const float a = std::clamp((1.0f - edge) / core, 0.0f, 1.0f);
            for (std::uint32_t x = 0; x < kSide; ++x) {
                std::uint8_t* p = &rgba[(y * kSide + x) * 4];
                p[0] = effect.red;
                p[1] = effect.green;
                p[2] = effect.blue;
                p[3] = static_cast<std::uint8_t>(std::lround(a * static_cast<float>(effect.alpha)));
            }
        }
        return texture3df(rgba);
    }
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            // Measured from pixel centres, which makes the disc symmetric about the point between
            // pixels 7 and 8.
            const float dx = static_cast<float>(x) + 0.5f - 8.0f, dy = static_cast<float>(y) + 0.5f - 8.0f;
            // At radius 2 this leaves 12 pixels: the centre four and two more on each side. The
            // corner at (1.5, 1.5) has a squared distance of 4.5, over 4, and is dropped.
            if (dx * dx + dy * dy > radius * radius) continue;
            std::uint8_t* p = &rgba[(y * kSide + x) * 4];
            p[0] = effect.red;
            p[1] = effect.green;
            p[2] = effect.blue;
            p[3] = effect.alpha;
        }
    return texture3df(rgba);
}

void writeEffectsGameFolder(const std::string& folder) {
    std::vector<ArchiveFile> files;
    for (const EffectFixture& effect : sceneEffectFixtures()) {
        std::vector<std::string> lines;
        // The tag has to go in before the loop so that it heads the descriptor, ahead of the frame
        // names; an empty tag adds no line at all.
        if (!effect.blendTag.empty()) lines.push_back(effect.blendTag);
        for (std::uint32_t f = 0; f < effect.frames; ++f) {
            // Frames are numbered from 0 without padding, so "flame" gives flame0.3df to
            // flame14.3df, and the descriptor lists them in playing order under the same names as
            // the archive entries.
            const std::string frame = effect.name + std::to_string(f) + ".3df";
            lines.push_back(frame);
            files.push_back({"gfx_3d\\effects\\" + effect.name + "\\" + frame, effectFrame3df(effect, f)});
        }
        files.push_back({"gfx_3d\\effects\\" + effect.name + "\\" + effect.name + ".dsc", effectDescriptorText(lines)});
    }
    // The morph model, drawn additively in its texture's colour.
    std::vector<std::uint8_t> violet(kSide * kSide * 4);
    for (std::size_t i = 0; i < violet.size(); i += 4) {
        violet[i] = 160;
        violet[i + 1] = 60;
        violet[i + 2] = 220;
        violet[i + 3] = 255;
    }
    files.push_back({"gfx_3d\\textures\\nowy.3df", texture3df(violet)});
    files.push_back({"gfx_3d\\nowy.msh", mshBytes(squareModel("nowy", "nowy.3df"))});
    files.push_back({"gfx_3d\\nowy.ani", aniBytes({{"idle", 0, 0, 1.0f, {}}})});
    files.push_back({"gfx_3d\\nowy.bfr", bfrBytes(1, 1)});
    // The glowing model: six points on a ring of radius 1 at height 2.
    ModelSpec glow = squareModel("glowbox", "nowy.3df");
    // The angle step is a sixth of a turn in radians: t1 lies at (1, 2, 0), t2 at about (0.5, 2,
    // 0.87) and t4 at (-1, 2, 0).
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * 1.0471976f;
        glow.points.push_back({"t" + std::to_string(i + 1), {std::cos(a), 2.0f, std::sin(a)}, 0});
    }
    files.push_back({"gfx_3d\\glowbox.msh", mshBytes(glow)});
    files.push_back({"gfx_3d\\glowbox.ani", aniBytes({{"idle", 0, 0, 1.0f, {}}})});
    files.push_back({"gfx_3d\\glowbox.bfr", bfrBytes(1, 1)});
    // The fighters' figure, large enough at an actor scale of 0.1 to give a screen box a flame can cover.
    // Its "one_hand" point, where attachments such as the chaingun's flash hang, is at its right shoulder.
    ModelSpec figure = figureModel("figure", "nowy.3df", 12.0f, 56.0f);
    // The x of 12 equals the figure's half width, which puts the point on the plate's outer edge,
    // at 40 of its 56 units of height.
    figure.points = {{"one_hand", {12.0f, 40.0f, 0.0f}, 0}};
    files.push_back({"gfx_3d\\figure.msh", mshBytes(figure)});
    files.push_back({"gfx_3d\\figure.ani", aniBytes({{"idle", 0, 0, 1.0f, {}}})});
    files.push_back({"gfx_3d\\figure.bfr", bfrBytes(1, 1)});
    // The model of the "chaingun" attachment: two crossed plates 80 units across, large enough to show at half scale.
    files.push_back({"gfx_3d\\chaingun.msh", mshBytes(figureModel("chaingun", "chaingun.3df", 40.0f, 80.0f))});
    files.push_back({"gfx_3d\\chaingun.ani", aniBytes({{"idle", 0, 0, 1.0f, {}}})});
    files.push_back({"gfx_3d\\chaingun.bfr", bfrBytes(1, 1)});
    // A thrown bottle: one plate 60 units long with a narrow neck, in its own
    // green, so that its roll in flight shows.
    std::vector<std::uint8_t> green(kSide * kSide * 4);
    for (std::size_t i = 0; i < green.size(); i += 4) {
        green[i] = 60;
        green[i + 1] = 200;
        green[i + 2] = 80;
        green[i + 3] = 255;
    }
    files.push_back({"gfx_3d\\textures\\bottle.3df", texture3df(green)});
    ModelSpec bottle;
    bottle.name = "molotov";
    bottle.bones = {{0, 0, 0}};
    MeshSpec glass;
    glass.name = "glass";
    // The body is 20 wide and 40 tall, the neck 6 wide and reaching from 40 to 60. Both have
    // vertices of their own at y = 40, so the texture starts afresh on the neck.
    glass.vertices = {{-10, 0, 0, 0, 0}, {10, 0, 0, 1, 0}, {10, 40, 0, 1, 1}, {-10, 40, 0, 0, 1},
                      {-3, 40, 0, 0, 0}, {3, 40, 0, 1, 0},  {3, 60, 0, 1, 1},   {-3, 60, 0, 0, 1}};
    for (std::uint32_t i = 0; i < glass.vertices.size(); ++i) glass.weightRanges.push_back({i, i + 1});
    for (std::size_t i = 0; i < glass.vertices.size(); ++i) glass.weights.push_back({0, 100});
    glass.triangles = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
    glass.textureName = "bottle.3df";
    bottle.meshes = {glass};
    files.push_back({"gfx_3d\\molotov.msh", mshBytes(bottle)});
    files.push_back({"gfx_3d\\molotov.ani", aniBytes({{"idle", 0, 0, 1.0f, {}}})});
    files.push_back({"gfx_3d\\molotov.bfr", bfrBytes(1, 1)});
    // This entry and the background below hold a few plain characters, not image data, so they can
    // be found by name but not decoded.
    files.push_back({"gfx_3d\\textures\\wall.3df", "3df"});
    writeDatArchive(folder + "/dat/common/other.dat", files);
    writeDatArchive(folder + "/dat/port/sprite.dat", {{"background\\port.jpg", "jpeg"}});
}

}  // namespace halvren::testing
