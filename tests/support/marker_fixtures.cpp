/*
 * Draws small textures from formulas and builds a one-square model, then packs them as archive
 * entries on top of the sample game. Each texture is a function of u and v that is sampled into
 * RGBA pixels and wrapped as a 3DF file. The asset flags choose which groups are added, so a test
 * can also have a game that lacks some of them.
 */
#include "support/marker_fixtures.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>

#include "support/image_fixtures.h"
#include "support/level_fixtures.h"
#include "support/sample_archives.h"
#include "support/sample_game.h"

namespace halvren::testing {

namespace {

constexpr std::uint32_t kSide = 32;

// A 32 x 32 argb8888 texture, one level, whose pixel (x, y) the function gives.
std::string texture(const std::function<std::array<std::uint8_t, 4>(float u, float v)>& pixel) {
    std::vector<std::uint8_t> rgba;
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            // Samples at pixel centres: u runs from 0.015625 to 0.984375 and never reaches 0, 0.5
            // or 1, which keeps the shapes symmetric.
            const auto p = pixel((static_cast<float>(x) + 0.5f) / kSide, (static_cast<float>(y) + 0.5f) / kSide);
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
    return write3df("argb8888", kSide, kSide, 1, 1, "", argb8888Texels(rgba));
}

// Clamps before scaling, so the formulas may run outside 0 to 1: 1.5 gives 255, -0.2 gives 0 and
// 0.5 rounds to 128. A NaN also ends as 0, since fmax returns its other argument.
std::uint8_t byte(float value) { return static_cast<std::uint8_t>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)); }

ModelSpec squareModel() {
    ModelSpec spec;
    spec.name = "kwadrat";
    spec.bones = {{0, 0, 0}};
    MeshSpec mesh;
    mesh.name = "plane";
    constexpr float h = 0.04f;
    mesh.vertices = {{-h, -h, 0, 0, 0}, {h, -h, 0, 1, 0}, {h, h, 0, 1, 1}, {-h, h, 0, 0, 1}};
    // Vertex i has the range {i, i + 1}, end exclusive, which picks the single weight i: 100
    // percent on bone 0.
    for (std::uint32_t i = 0; i < mesh.vertices.size(); ++i) mesh.weightRanges.push_back({i, i + 1});
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) mesh.weights.push_back({0, 100});
    mesh.triangles = {{0, 1, 2}, {0, 2, 3}};
    mesh.textureName = "kwadrat.3df";
    spec.meshes = {mesh};
    return spec;
}

}  // namespace

std::vector<SampleArchiveEntry> markerEntries(const MarkerAssets& assets) {
    const std::string common = "common/other.dat";
    std::vector<SampleArchiveEntry> entries;
    if (assets.gridLine) {
        // The stroke: bright along the middle (u = 0.5), dark at the sides.
        entries.push_back({common, "gfx_3d\\textures\\combatGrid.3df", texture([](float u, float) {
                               // The two middle columns reach 247 and the outermost fall to 8.
                               const std::uint8_t c = byte(1.0f - std::fabs(u - 0.5f) * 2.0f);
                               return std::array<std::uint8_t, 4>{c, c, c, 255};
                           })});
    }
    if (assets.model) {
        entries.push_back({common, "gfx_3d\\kwadrat.msh", mshBytes(squareModel())});
        // The clip's frames 0 to 1 fit the two frames written to the .bfr, whose single bone
        // matches the model's. Change them together.
        entries.push_back({common, "gfx_3d\\kwadrat.ani", aniBytes({{"idle", 0, 1, 1.0f, {}}})});
        entries.push_back({common, "gfx_3d\\kwadrat.bfr", bfrBytes(2, 1)});
        // The model's own: a checker of two greys.
        entries.push_back({common, "gfx_3d\\textures\\kwadrat.3df", texture([](float u, float v) {
                               // Four squares a side make each 8 pixels wide, starting with a dark
                               // one at the top left.
                               const bool dark = (static_cast<int>(u * 4) + static_cast<int>(v * 4)) % 2 == 0;
                               const std::uint8_t g = dark ? 90 : 200;
                               return std::array<std::uint8_t, 4>{g, g, g, 255};
                           })});
    }
    if (!assets.markers) return entries;
    // A soft white dot.
    entries.push_back({common, "gfx_3d\\textures\\sel.3df", texture([](float u, float v) {
                           // Doubling the distance makes it 1 at the middle of each side. Corners
                           // reach about 1.37, where the brightness turns negative and is clamped
                           // to 0.
                           const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
                           const std::uint8_t c = byte(1.0f - d);
                           return std::array<std::uint8_t, 4>{c, c, c, 255};
                       })});
    // A ring.
    entries.push_back({common, "gfx_3d\\textures\\disturb.3df", texture([](float u, float v) {
                           const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
                           // Brightest at distance 0.75 and black from 1/6 away on either side, so
                           // the ring lies between about 0.58 and 0.92.
                           const std::uint8_t c = byte(1.0f - std::fabs(d - 0.75f) * 6.0f);
                           return std::array<std::uint8_t, 4>{c, c, c, 255};
                       })});
    // An arrow pointing up (v = 0), opaque on transparent.
    entries.push_back({common, "gfx_3d\\textures\\facingArrow.3df", texture([](float u, float v) {
                           // The head is a point at v = 0 that widens downwards: at v = 0.25 it
                           // spans u from 0.25 to 0.75. The shaft below is 0.3 wide.
                           const bool head = v < 0.5f && std::fabs(u - 0.5f) < v;
                           const bool shaft = v >= 0.5f && std::fabs(u - 0.5f) < 0.15f;
                           const bool in = head || shaft;
                           return std::array<std::uint8_t, 4>{255, 230, 60, static_cast<std::uint8_t>(in ? 255 : 0)};
                       })});
    return entries;
}

void writeMarkerGame(const std::string& folder, const MarkerAssets& assets) {
    std::vector<SampleArchiveEntry> entries = sampleGameEntries();
    // The loop keeps the returned vector alive until it ends, so its entries can be moved out.
    for (SampleArchiveEntry& marker : markerEntries(assets)) entries.push_back(std::move(marker));
    writeSampleArchives(folder + "/dat", entries);
}

}  // namespace halvren::testing
