/*
 * Puts the sample game on disk and builds plain block models for it. writeSampleGame joins the
 * content entries with the sounds and writes the archives, then tries the video, whose result is
 * ignored because the game is usable without it. The models are specs in memory until
 * sampleModelEntries turns them into archive entries.
 */
#include <array>
#include <cstdint>
#include <utility>

#include "support/sample_archives.h"
#include "support/sample_game.h"
#include "support/sample_media.h"

namespace halvren::testing {

void writeSampleGame(const std::string& folder) {
    std::vector<SampleArchiveEntry> entries = sampleGameEntries();
    for (SampleArchiveEntry& sound : sampleSoundEntries()) entries.push_back(std::move(sound));
    writeSampleArchives(folder + "/dat", entries);
    (void)writeSampleVideo(folder);
}

ModelSpec sampleBlockModel(std::string name, std::array<float, 3> low, std::array<float, 3> high) {
    ModelSpec spec;
    spec.name = std::move(name);
    MeshSpec mesh;
    mesh.name = "body";
    // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 is thus high
    // x, low y, high z. The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back({(i & 1) ? high[0] : low[0], (i & 2) ? high[1] : low[1], (i & 4) ? high[2] : low[2],
                                 (i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f});
    // Empty weight ranges: the block has no bones, so no vertex is bound to one.
    mesh.weightRanges.assign(8, {0, 0});
    const std::array<std::array<std::uint32_t, 4>, 6> faces{
        {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}, {4, 5, 7, 6}}};
    // Each face splits along the diagonal from its first to its third corner, giving 12 triangles.
    // The corner order makes the normals point outward, provided `low` is below `high` on each
    // axis.
    for (const auto& f : faces) {
        mesh.triangles.push_back({f[0], f[1], f[2]});
        mesh.triangles.push_back({f[0], f[2], f[3]});
    }
    mesh.textureName = "sample.3df";
    spec.meshes = {mesh};
    return spec;
}

ModelSpec sampleBoxModel(std::string name, float height) {
    return sampleBlockModel(std::move(name), {-1.0f, 0.0f, -1.0f}, {1.0f, height, 1.0f});
}

std::vector<SampleArchiveEntry> sampleModelEntries(const ModelSpec& model) {
    const std::string other = "common/other.dat";
    return {{other, "gfx_3d\\" + model.name + ".msh", mshBytes(model)},
            {other, "gfx_3d\\" + model.name + ".ani", aniBytes({{"idle", 0, 0, 0.0f, {}}})},
            {other, "gfx_3d\\" + model.name + ".bfr", bfrBytes(1, static_cast<std::uint32_t>(model.bones.size()))}};
}

}  // namespace halvren::testing
