#pragma once

// A model posed for one frame of one object, and its skinned vertices.

#include <array>
#include <cstdint>
#include <span>

#include "base/result.h"
#include "data/level/model.h"
#include "render/raster/frame_arena.h"
#include "world/state/view/camera_projection.h"

namespace halvren::render::raster {

using BoneMatrix = std::array<float, 12>;  // the x, y and z axes' images, then the translation
using world::state::Vec3;

// A model whose bone matrices hold one frame; everything else is the model's.
struct ModelPose {
    const data::Model* model = nullptr;
    const BoneMatrix* bones = nullptr;  // boneCount matrices, in the frame's arena
    std::uint32_t boneCount = 0;
    std::uint32_t frameCount = 1;
};

// The bone matrices to skin with: frame-major, `bonesPerFrame` a frame.
struct BoneFrames {
    const BoneMatrix* matrices = nullptr;
    std::uint64_t count = 0;
    std::uint32_t frameCount = 0;
    std::uint32_t bonesPerFrame = 0;
};
BoneFrames boneFramesOf(const data::Model& model);
BoneFrames boneFramesOf(const ModelPose& pose);

// The skinned positions of one mesh, in the frame's arena.
struct SkinnedMesh {
    Vec3* positions = nullptr;
    std::uint64_t count = 0;
};

// The cross-fade of an object's pose: the current frame's matrices at
// weight w, the source's (the previous pose when it has this model's bone
// count, else the source frame) turned by `turn` about the vertical axis
// after the offset is taken off its translation, at 1 - w. OutOfMemory when
// the arena is out.
Result<ModelPose> blendModelPose(FrameArena& arena, const data::Model& model, std::uint32_t sourceFrame,
                                 std::span<const BoneMatrix> previous, Vec3 offset, float turn,
                                 std::uint32_t currentFrame, float weight);

// One list of positions per mesh for the frame (kept below the frame count by
// the caller): rest × p + the sum of weight × (bone · p), the weights as they
// are. Without bones, or without the frame's matrices, the bind pose.
Result<std::span<SkinnedMesh>> skinModelVertices(FrameArena& arena, std::span<const data::ModelMesh> meshes,
                                                 const BoneFrames& bones, std::uint32_t frame);

// p through a bone matrix: X p.x + Y p.y + Z p.z + T.
inline Vec3 transformPoint(const BoneMatrix& m, Vec3 p) {
    return Vec3{m[0] * p.x + m[3] * p.y + m[6] * p.z + m[9], m[1] * p.x + m[4] * p.y + m[7] * p.z + m[10],
                m[2] * p.x + m[5] * p.y + m[8] * p.z + m[11]};
}

}  // namespace halvren::render::raster
