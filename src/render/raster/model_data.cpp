/*
 * Fills in the derived fields of a loaded model: one rotation matrix from its three angles, the
 * height range over all meshes, and one weld map per mesh. The maps come from a hash table keyed
 * on position bits, so vertices join on exact equality, with no tolerance.
 */
#include "render/raster/model_data.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "base/memory_boundary.h"

namespace halvren::render::raster {

namespace {

using Matrix = std::array<float, 9>;

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r * 3 + c] = a[r * 3] * b[c] + a[r * 3 + 1] * b[3 + c] + a[r * 3 + 2] * b[6 + c];
    return m;
}

// Applied to a column vector, the product turns by c about z first, then by -b about y, then by a
// about x.
Matrix baseRotationOf(const std::array<float, 3>& angles) {
    const float ca = std::cos(angles[0]), sa = std::sin(angles[0]);
    const float cb = std::cos(-angles[1]), sb = std::sin(-angles[1]);
    const float cc = std::cos(angles[2]), sc = std::sin(angles[2]);
    const Matrix rx{1, 0, 0, 0, ca, -sa, 0, sa, ca};
    const Matrix ry{cb, 0, sb, 0, 1, 0, -sb, 0, cb};
    const Matrix rz{cc, -sc, 0, sc, cc, 0, 0, 0, 1};
    return multiply(multiply(rx, ry), rz);
}

// A position by its exact bits, -0 folded into +0.
struct PositionKey {
    std::uint32_t x, y, z;
    bool operator==(const PositionKey&) const = default;
};
struct PositionHash {
    std::size_t operator()(const PositionKey& k) const {
        std::uint64_t h = k.x;
        h = h * 0x9E3779B97F4A7C15ull ^ k.y;
        h = h * 0x9E3779B97F4A7C15ull ^ k.z;
        // Multiplying carries bits upwards only, so the shift brings high bits back down to where
        // a bucket index is taken.
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// Both zeros compare equal to 0.0f and so share one key.
std::uint32_t bitsOf(float v) { return v == 0.0f ? 0u : std::bit_cast<std::uint32_t>(v); }

// Vertices at positions A, B, A give the map 0, 1, 0.
std::vector<std::uint32_t> weldMapOf(const data::ModelMesh& mesh) {
    std::vector<std::uint32_t> map(mesh.vertices.size());
    std::unordered_map<PositionKey, std::uint32_t, PositionHash> first;
    first.reserve(mesh.vertices.size());
    for (std::uint32_t k = 0; k < map.size(); ++k) {
        const data::ModelVertex& v = mesh.vertices[k];
        map[k] = k;
        // Keys compare as bits, so two NaNs with the same bits would otherwise be joined.
        if (std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z)) continue;
        // The first vertex at the position keeps its own index; later ones take it.
        const auto [at, added] = first.emplace(PositionKey{bitsOf(v.x), bitsOf(v.y), bitsOf(v.z)}, k);
        if (!added) map[k] = at->second;
    }
    return map;
}

}  // namespace

Status completeModel(data::Model& model) {
    model.baseRotation = baseRotationOf(model.baseAngles);
    // With no usable y the range stays inverted, lowest +infinity and highest -infinity.
    model.lowestY = std::numeric_limits<float>::infinity();
    model.highestY = -std::numeric_limits<float>::infinity();
    for (const data::ModelMesh& mesh : model.meshes)
        for (const data::ModelVertex& v : mesh.vertices) {
            if (std::isnan(v.y)) continue;
            model.lowestY = std::min(model.lowestY, v.y);
            model.highestY = std::max(model.highestY, v.y);
        }
    // The rotation and height range are already written by now, so they stay set even if the maps
    // fail.
    return withMemoryBoundary([&]() -> Status {
        model.weldMaps.clear();
        model.weldMaps.reserve(model.meshes.size());
        for (const data::ModelMesh& mesh : model.meshes) model.weldMaps.push_back(weldMapOf(mesh));
        return {};
    });
}

}  // namespace halvren::render::raster
