#pragma once

// The triangle set-up of models on the model layer: an object's model posed,
// lit, placed, projected and culled, with the models it carries, and each
// triangle submitted in up to four passes.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "data/level/model.h"
#include "data/level/model_source.h"
#include "render/raster/frame_arena.h"
#include "render/raster/model_pose.h"
#include "world/state/view/camera_projection.h"
#include "world/state/view/model_layer.h"

namespace halvren::render::raster {

// A model carried at a named point of its carrier's model.
struct ModelAttachment {
    const data::Model* model = nullptr;
    std::string_view point_name;
    float offset[3] = {0, 0, 0};
    float angles[3] = {0, 0, 0};  // about x, y and z, radians
    std::uint32_t bone = 0;        // of the carrier
    std::uint8_t copied[4] = {0, 0, 0, 0};
    float translation[3] = {0, 0, 0};
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows in order
    float scale = 1.0f;
    std::uint32_t frame = 0;  // of the attached model
};

struct HeldModel {
    ModelAttachment attachment;
    std::uint8_t present = 0;  // bit 0
};

// A texture drawn over the model onto the additive light layer.
struct LightTexture {
    world::state::RasterMaterial material;
    float uv_scale = 1.0f;
    float uv_offset[2] = {0, 0};
    std::uint8_t wrap = 0;
    std::uint8_t enabled = 0;
};

// The placement of one object's model for a frame; valid 0 (every field
// zero) when the object has no angle, which its callers do not draw.
struct ModelInstance {
    HeldModel held;
    std::span<const ModelAttachment> attachments;
    LightTexture light_textures[2];
    float x = 0, y = 0, base = 0;  // world position and the height of its base
    float yaw = 0;
    float scale = 0;
    std::uint32_t frame = 0;
    float opacity = 0;
    float depth_bias = 0;
    float tint[3] = {0, 0, 0};
    std::uint8_t tint_on = 0;
    std::uint8_t depth_write = 0;
    std::uint8_t skip_main = 0;  // 1: only the light passes
    std::uint8_t valid = 0;
};

// The model's size in world units: 24 when it is not above 0.
float unitSizeOf(const data::Model& model);

// Poses the model for the instance's frame (with `bones` in place of the
// model's own when given, such as a pose's), opens its tile slot, and
// queues its triangles and those of the models it carries. OutOfMemory, or
// the skinning's error; the triangles queued so far stay queued.
Status queueObjectModel(world::state::ModelLayer& layer, FrameArena& arena, const world::state::CameraProjection& camera,
                        const data::Model& model, const ModelInstance& instance, const BoneFrames* bones = nullptr);

// One model's meshes from its skinned positions: textures by mesh name,
// weld-mapped normals, lighting, placement, projection, culling and the
// passes. `carrier` is null for an object's own model, else the model whose
// space the positions are in (its base transform places them).
Status queueModelTriangles(world::state::ModelLayer& layer, FrameArena& arena,
                           const world::state::CameraProjection& camera, const data::Model& model,
                           std::span<const SkinnedMesh> skinned, float unit, const ModelInstance& instance,
                           const data::Model* carrier);

// The attached model's vertices in the carrier's model space at the carrier's
// frame (its bone matrices `carrierBones`); none when that bone does not exist.
Result<std::span<SkinnedMesh>> attachmentVertices(FrameArena& arena, const data::Model& carrier,
                                                  const BoneFrames& carrierBones, std::uint32_t carrierFrame,
                                                  const ModelAttachment& attachment);

// The held model at the carrier's point of that name (the empty name: the
// first unnamed point); all zero, not present, without such a point.
void attachToNamedPoint(HeldModel& held, const data::Model& carrier, const data::Model& attached,
                        std::string_view pointName);

// The mip chain of a texture by name (1 to 112 bytes), loaded once and kept
// in the source, a failure too; none for an unusable name or a failed load.
const std::vector<data::RgbaImage>* modelTextureByName(const data::TextureSource& source, std::string_view name);

}  // namespace halvren::render::raster
