/*
 * Draws a model through SDL's 2D geometry call: its vertices are posed on the arena, placed in the
 * world, and each triangle is split into a grid whose points are projected one by one. SDL
 * interpolates texture coordinates linearly on the screen, so the fine grid keeps perspective
 * distortion small. Nothing here tests depth, so triangles cover each other in mesh order.
 * Textures are made on demand and kept in the drawing context.
 */
#include "render/raster/model_draw.h"

#include <cmath>
#include <numbers>

#include "base/log.h"
#include "data/image/texture_set.h"
#include "render/model_cache.h"
#include "render/raster/model_pose.h"
#include "render/raster/model_setup.h"
#include "world/state/view/projected_point.h"

namespace halvren::render::raster {

namespace {

constexpr int kGridPoints = 45;    // 8 subdivisions a side: rows of 9, 8, ..., 1 points
constexpr int kGridIndices = 192;  // 64 triangles

// The first point of each row of the grid.
constexpr std::array<int, 10> kRowStart = {0, 9, 17, 24, 30, 35, 39, 42, 44, 45};

}  // namespace

// The direction need not have unit length, since atan2 depends on ratios alone. (0, 1, 0) gives
// pitch 0 and yaw 0, and (1, 0, 0) gives yaw -pi/2. A zero direction is still defined: pitch 0,
// yaw -pi/2.
ModelOrientation orientationToward(std::array<float, 3> direction, float roll) {
    const float pitch = std::atan2(direction[2], std::sqrt(direction[0] * direction[0] + direction[1] * direction[1]));
    const float yaw = std::atan2(direction[1], direction[0]) - std::numbers::pi_v<float> / 2;
    return {std::cos(roll), std::sin(roll), std::cos(pitch), std::sin(pitch), std::cos(yaw), std::sin(yaw)};
}

// The order matters: roll and stretch, base matrix and offset, pitch, turn, then size and point.
// Since the model's offset is added before the scaling, it is in model units and grows with the
// size.
Vec3 placeOrientedVertex(const data::Model& model, const ModelOrientation& o, float size, float stretch,
                         std::array<float, 3> point, Vec3 p) {
    const auto& m = model.baseRotation;
    // The stretch applies to the rolled y alone and comes before the base matrix, so it follows
    // the model's own axis.
    const float y1 = (p.y * o.roll_cos - p.z * o.roll_sin) * stretch, z1 = p.y * o.roll_sin + p.z * o.roll_cos;
    const Vec3 q{m[0] * p.x + m[1] * y1 + m[2] * z1 + model.offset[0], m[3] * p.x + m[4] * y1 + m[5] * z1 + model.offset[1],
                 m[6] * p.x + m[7] * y1 + m[8] * z1 + model.offset[2]};
    // At pitch 0 the model's z runs along the ground and y is the height; at pitch pi/2 z points
    // straight up.
    const float a = q.x, w = q.z * o.pitch_cos - q.y * o.pitch_sin, h = q.y * o.pitch_cos + q.z * o.pitch_sin;
    return Vec3{point[0] + size * (a * o.yaw_cos - w * o.yaw_sin), point[1] + size * (a * o.yaw_sin + w * o.yaw_cos),
                point[2] + size * h};
}

Status drawModelByName(DrawContext& context, const ModelDrawView& view, std::string_view name, SDL_Texture* texture,
                       std::array<float, 3> point, std::array<float, 3> direction, float roll, float scale,
                       float stretch, std::array<float, 4> colour) {
    // 1. The model.
    if (context.modelCache == nullptr || view.arena == nullptr || view.camera == nullptr) return {};
    const data::Model* found = modelByName(*context.modelCache, name);
    if (found == nullptr) return {};
    const data::Model& model = *found;
    FrameArena& arena = *view.arena;
    // 2. Frame 0 of its own bones.
    HV_TRY_ASSIGN(std::span<SkinnedMesh> skinned, skinModelVertices(arena, model.meshes, boneFramesOf(model), 0));
    // 3. The angles and the size.
    const ModelOrientation orientation = orientationToward(direction, roll);
    const float k = unitSizeOf(model) * scale;
    const SDL_FColor tone{colour[0], colour[1], colour[2], colour[3]};
    for (std::size_t meshIndex = 0; meshIndex < model.meshes.size(); ++meshIndex) {
        const data::ModelMesh& mesh = model.meshes[meshIndex];
        const SkinnedMesh& positions = skinned[meshIndex];
        // 4. Each vertex placed in the world.
        Vec3* world = arena.array<Vec3>(positions.count);
        if (world == nullptr && positions.count != 0) return Error::OutOfMemory;
        for (std::uint64_t i = 0; i < positions.count; ++i)
            world[i] = placeOrientedVertex(model, orientation, k, stretch, point, positions.positions[i]);
        // 5. Each triangle cut into 64 on the grid.
        const std::size_t triangles = mesh.triangles.size();
        if (triangles == 0) continue;
        // Room for every triangle of the mesh is taken at once. Skipped triangles leave the tail
        // unused, and the counters say how much was filled.
        auto* vertices = arena.array<SDL_Vertex>(triangles * kGridPoints);
        auto* indices = arena.array<int>(triangles * kGridIndices);
        if (vertices == nullptr || indices == nullptr) return Error::OutOfMemory;
        std::size_t vertexCount = 0, indexCount = 0;
        for (const auto& t : mesh.triangles) {
            // The skinned list is as long as mesh.vertices, so this one test covers the lookups in
            // both. A triangle with a bad index is left out whole.
            if (t[0] >= positions.count || t[1] >= positions.count || t[2] >= positions.count) continue;
            const Vec3 p0 = world[t[0]], p1 = world[t[1]], p2 = world[t[2]];
            const data::ModelVertex &v0 = mesh.vertices[t[0]], &v1 = mesh.vertices[t[1]], &v2 = mesh.vertices[t[2]];
            // Taken before this triangle's points are added, as the indices count from the start
            // of the mesh's whole vertex list.
            const int base = static_cast<int>(vertexCount);
            for (int i = 0; i <= 8; ++i)
                for (int j = 0; j <= 8 - i; ++j) {
                    // The weights of the three corners: r for p0, s for p1, u for p2, always
                    // adding up to 1. i = 2, j = 3 gives s = 0.25, u = 0.375, r = 0.375.
                    const float s = static_cast<float>(i) / 8.0f, u = static_cast<float>(j) / 8.0f, r = 1.0f - s - u;
                    const Vec3 at{p0.x * r + p1.x * s + p2.x * u, p0.y * r + p1.y * s + p2.y * u,
                                  p0.z * r + p1.z * s + p2.z * u};
                    const world::state::ProjectedPoint screen = world::state::projectWorldPoint(*view.camera, at);
                    vertices[vertexCount++] = SDL_Vertex{
                        {screen.x - view.offset[0], screen.y - view.offset[1]},
                        tone,
                        {v0.u * r + v1.u * s + v2.u * u, v0.v * r + v1.v * s + v2.v * u}};
                }
            for (int i = 0; i < 8; ++i)
                for (int j = 0; j <= 7 - i; ++j) {
                    // a is point j of row i and b is point j of the next row. For i = 1, j = 2
                    // they are 9 + 2 = 11 and 17 + 2 = 19, giving triangles (11, 19, 12) and (12,
                    // 19, 20).
                    const int a = base + kRowStart[i] + j, b = base + kRowStart[i + 1] + j;
                    indices[indexCount++] = a;
                    indices[indexCount++] = b;
                    indices[indexCount++] = a + 1;
                    // The next row is one point shorter, so the last place in a row has no second
                    // triangle: 36 of the first kind and 28 of the second make 64.
                    if (j <= 6 - i) {
                        indices[indexCount++] = a + 1;
                        indices[indexCount++] = b;
                        indices[indexCount++] = b + 1;
                    }
                }
        }
        // 6. One call for the mesh; its answer is not needed.
        if (indexCount != 0)
            (void)SDL_RenderGeometry(context.renderer, texture, vertices, static_cast<int>(vertexCount), indices,
                                     static_cast<int>(indexCount));
    }
    return {};
}

SDL_Texture* modelTexture(DrawContext& context, const data::Model& model) {
    // The key is the model's address, so an entry holds for as long as the model stays at that
    // address.
    if (auto found = context.modelTextures.find(&model); found != context.modelTextures.end()) return found->second.get();
    platform::TextureHandle made;
    const std::vector<data::RgbaImage>* chain =
        context.textures != nullptr ? modelTextureByName(*context.textures, model.textureName) : nullptr;
    if (chain != nullptr && context.renderer != nullptr) {
        if (auto texture = data::createTextureFromRgba(context.renderer, chain->front())) {
            // A texture that refuses linear scaling is dropped, and the model counts as having
            // none.
            if (SDL_SetTextureScaleMode(texture->get(), SDL_SCALEMODE_LINEAR)) made = std::move(*texture);
            else logSdlError();
        }
    }
    // Read before the move below, which leaves the handle empty.
    SDL_Texture* result = made.get();
    context.modelTextures.emplace(&model, std::move(made));
    return result;
}

}  // namespace halvren::render::raster
