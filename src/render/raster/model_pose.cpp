/*
 * Poses models on the CPU: one path blends two sets of bone matrices into a new pose, the other
 * applies a frame of matrices to mesh vertices. BoneFrames joins them, since it can describe
 * either a model's stored frames or a blended pose. Results lie in the caller's arena and last
 * until it is reset. Missing or short bone data falls back to the unposed shape; running out of
 * arena memory is an error.
 */
#include "render/raster/model_pose.h"

#include <algorithm>
#include <cmath>

namespace halvren::render::raster {

namespace {

// Turns (x, y, z) about the vertical axis by the angle of (c, s).
Vec3 turned(Vec3 p, float c, float s) { return Vec3{p.x * c + p.z * s, p.y, p.z * c - p.x * s}; }

// The frame count must be above 0, or last wraps around. Later frames are held at the last one:
// with 10 frames of 20 bones, frame 12 becomes 9 and starts at matrix 180.
const BoneMatrix* frameOf(const data::Model& model, std::uint32_t frame) {
    const std::uint32_t last = model.frameCount - 1;
    const std::uint64_t at = std::uint64_t{std::min(frame, last)} * model.boneCount;
    if (at + model.boneCount > model.boneTransforms.size()) return nullptr;
    return model.boneTransforms.data() + at;
}

}  // namespace

BoneFrames boneFramesOf(const data::Model& model) {
    return BoneFrames{model.boneTransforms.data(), model.boneTransforms.size(), model.frameCount, model.boneCount};
}

// A pose holds a single set of matrices, so its bone count is both the total and the count per
// frame.
BoneFrames boneFramesOf(const ModelPose& pose) { return BoneFrames{pose.bones, pose.boneCount, pose.frameCount, pose.boneCount}; }

Result<ModelPose> blendModelPose(FrameArena& arena, const data::Model& model, std::uint32_t sourceFrame,
                                 std::span<const BoneMatrix> previous, Vec3 offset, float turn,
                                 std::uint32_t currentFrame, float weight) {
    ModelPose pose;
    pose.model = &model;
    const std::uint32_t n = model.boneCount;
    // A model without bones gets a pose with no matrices, and the arena is not touched.
    if (n == 0) return pose;
    BoneMatrix* out = arena.array<BoneMatrix>(n);
    if (out == nullptr) return Error::OutOfMemory;
    pose.bones = out;
    pose.boneCount = n;
    const BoneMatrix* current = model.frameCount > 0 ? frameOf(model, currentFrame) : nullptr;
    // The previous pose is used when it has exactly one matrix per bone; otherwise, as with an
    // empty span, the blend starts from sourceFrame.
    const BoneMatrix* source = previous.size() == n ? previous.data()
                                                    : (model.frameCount > 0 ? frameOf(model, sourceFrame) : nullptr);
    if (current == nullptr || source == nullptr) {
        // No frame to pose from: the bind pose.
        for (std::uint32_t j = 0; j < n; ++j) out[j] = BoneMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        return pose;
    }
    // Weight 1 gives the current frame alone, weight 0 the moved source alone.
    const float c = std::cos(turn), s = std::sin(turn), w = weight;
    for (std::uint32_t j = 0; j < n; ++j) {
        const BoneMatrix& from = source[j];
        BoneMatrix moved;
        for (int axis = 0; axis < 3; ++axis) {
            // Entries 0 to 8 are three direction vectors, so they are turned but not shifted; the
            // offset applies to the translation in 9 to 11.
            const Vec3 v = turned(Vec3{from[axis * 3], from[axis * 3 + 1], from[axis * 3 + 2]}, c, s);
            moved[axis * 3] = v.x, moved[axis * 3 + 1] = v.y, moved[axis * 3 + 2] = v.z;
        }
        // The offset is taken off before the turn, so it is measured in the source's own axes.
        const Vec3 t = turned(Vec3{from[9] - offset.x, from[10] - offset.y, from[11] - offset.z}, c, s);
        moved[9] = t.x, moved[10] = t.y, moved[11] = t.z;
        // Each entry is mixed by itself: at weight 0.25, a current 4 and a moved 8 give 1 + 6 = 7.
        for (int k = 0; k < 12; ++k) out[j][k] = current[j][k] * w + moved[k] * (1.0f - w);
    }
    return pose;
}

Result<std::span<SkinnedMesh>> skinModelVertices(FrameArena& arena, std::span<const data::ModelMesh> meshes,
                                                 const BoneFrames& bones, std::uint32_t frame) {
    SkinnedMesh* lists = arena.array<SkinnedMesh>(meshes.size());
    // The arena answers even a request for zero bytes with a pointer, so null means failure here
    // also when there are no meshes.
    if (lists == nullptr) return Error::OutOfMemory;
    const std::uint64_t n = bones.bonesPerFrame;
    // A frame out of range is not held at the last one here; every vertex then keeps its stored
    // position.
    const bool posed = n > 0 && frame < bones.frameCount && (std::uint64_t{frame} + 1) * n <= bones.count;
    const BoneMatrix* frameBones = posed ? bones.matrices + std::uint64_t{frame} * n : nullptr;
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const data::ModelMesh& mesh = meshes[m];
        Vec3* out = arena.array<Vec3>(mesh.vertices.size());
        if (out == nullptr && !mesh.vertices.empty()) return Error::OutOfMemory;
        lists[m] = SkinnedMesh{out, mesh.vertices.size()};
        for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
            const data::ModelVertex& v = mesh.vertices[i];
            const Vec3 p{v.x, v.y, v.z};
            if (frameBones == nullptr || i >= mesh.weightRanges.size() ||
                mesh.weightRanges[i].first >= mesh.weightRanges[i].last) {
                out[i] = p;
                continue;
            }
            const data::ModelWeightRange range = mesh.weightRanges[i];
            // A range reaching past the weight list is cut at its end.
            const std::uint32_t end = std::min<std::uint32_t>(range.last, static_cast<std::uint32_t>(mesh.weights.size()));
            float sum = 0.0f;
            for (std::uint32_t k = range.first; k < end; ++k) sum += mesh.weights[k].weight;
            // Whatever the weights leave short of 1 holds the vertex to its stored position:
            // weights adding up to 0.75 leave 0.25 of it.
            const float rest = 1.0f - sum;
            Vec3 q{rest * p.x, rest * p.y, rest * p.z};
            for (std::uint32_t k = range.first; k < end; ++k) {
                const data::ModelWeight& weight = mesh.weights[k];
                if (weight.bone >= n) continue;  // refused at load; kept out here too
                // Each bone moves the stored position, not the running sum, so the order of the
                // bones does not matter beyond rounding.
                const Vec3 b = transformPoint(frameBones[weight.bone], p);
                q.x += weight.weight * b.x;
                q.y += weight.weight * b.y;
                q.z += weight.weight * b.z;
            }
            out[i] = q;
        }
    }
    return std::span<SkinnedMesh>(lists, meshes.size());
}

}  // namespace halvren::render::raster
