/*
 * Checks the path from bone matrices to drawn positions: skinning a model's vertices at a frame,
 * blending two poses into one, and the data completeModel derives from raw meshes. Most skinning
 * and blending cases start from one small weighted model whose bones only shift, so expected
 * values can be worked out by hand. Results are allocated from a FrameArena, and arenas that are
 * too small must give an OutOfMemory error. Inputs such as a missing bone, a frame past the end or
 * a NaN coordinate have defined results, which are checked too.
 */
#include "render/raster/model_pose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "render/raster/model_data.h"

namespace halvren::render::raster {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A BoneMatrix holds the images of the x, y and z axes in elements 0 to 8 and the translation in 9
// to 11; here the axes stay as they are.
BoneMatrix shifted(float x, float y, float z) { return BoneMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}; }

// One mesh of three vertices: the first unweighted, the second fully on bone
// 0, the third a quarter on bone 1.
data::Model weightedModel(std::uint32_t frames) {
    data::Model model;
    model.bones = {{0, 0, 0}, {0, 0, 0}};
    model.boneCount = 2;
    model.frameCount = frames;
    // Matrices lie frame by frame, so bone b of frame f is at f × boneCount + b. Frame 1 moves
    // bone 0 by 20 along x and bone 1 by 8 along y.
    for (std::uint32_t f = 0; f < frames; ++f) {
        model.boneTransforms.push_back(shifted(10.0f * static_cast<float>(f + 1), 0, 0));
        model.boneTransforms.push_back(shifted(0, 4.0f * static_cast<float>(f + 1), 0));
    }
    data::ModelMesh mesh;
    mesh.vertices = {{1, 2, 3, 0, 0}, {1, 2, 3, 0, 0}, {1, 2, 3, 0, 0}};
    // Each range is a first index and an end index into weights, the end not included: {1, 2} is
    // the single weight on bone 1.
    mesh.weightRanges = {{0, 0}, {0, 1}, {1, 2}};
    mesh.weights = {{0, 1.0f}, {1, 0.25f}};
    model.meshes = {mesh};
    return model;
}

Vec3 skinnedAt(FrameArena& arena, const data::Model& model, const BoneFrames& bones, std::uint32_t frame, std::size_t i) {
    auto skinned = skinModelVertices(arena, model.meshes, bones, frame);
    EXPECT_TRUE(skinned.ok());
    return skinned->front().positions[i];
}

TEST(Skinning, RestAndWeightsAsTheyAre) {
    const data::Model model = weightedModel(2);
    FrameArena arena;
    struct Case {
        std::uint32_t frame;
        std::size_t vertex;
        Vec3 expected;
    };
    // In the last case y is 0.75 × 2 + 0.25 × (2 + 8) = 4: the share that no weight claims stays
    // with the rest position.
    const Case cases[] = {
        {0, 0, {1, 2, 3}},          // an empty weight range keeps its position
        {0, 1, {11, 2, 3}},         // all on bone 0 of frame 0
        {1, 1, {21, 2, 3}},         // frame 1's bone 0
        {1, 2, {1, 2 + 0.25f * 8, 3}},  // 0.75 of the rest, 0.25 through bone 1 of frame 1
    };
    for (const Case& c : cases) {
        const Vec3 p = skinnedAt(arena, model, boneFramesOf(model), c.frame, c.vertex);
        EXPECT_EQ(p, c.expected) << "frame " << c.frame << " vertex " << c.vertex;
    }
}

TEST(Skinning, WithoutBonesOrFramesTheBindPoseIsDrawn) {
    FrameArena arena;
    data::Model unboned = weightedModel(2);
    // Only the count is cleared; matrices and weights remain. Vertex 1 is fully on bone 0, so x
    // would be 11 if a matrix were still applied.
    unboned.boneCount = 0;
    EXPECT_EQ(skinnedAt(arena, unboned, boneFramesOf(unboned), 0, 1), (Vec3{1, 2, 3}));
    data::Model noFrames = weightedModel(0);
    EXPECT_EQ(skinnedAt(arena, noFrames, boneFramesOf(noFrames), 0, 1), (Vec3{1, 2, 3}));
    // A frame the matrices do not hold is the bind pose too, never a read past them.
    const data::Model model = weightedModel(2);
    EXPECT_EQ(skinnedAt(arena, model, boneFramesOf(model), 5, 1), (Vec3{1, 2, 3}));
}

TEST(Skinning, AnEmptyMeshGetsAnEmptyListAndAFullArenaIsOutOfMemory) {
    data::Model model = weightedModel(1);
    // The empty mesh goes first to show that the result keeps one entry per mesh, in mesh order,
    // so indices into both lists agree.
    model.meshes.insert(model.meshes.begin(), data::ModelMesh{});
    FrameArena arena;
    auto skinned = skinModelVertices(arena, model.meshes, boneFramesOf(model), 0);
    ASSERT_TRUE(skinned.ok());
    EXPECT_EQ((*skinned)[0].count, 0u);
    EXPECT_EQ((*skinned)[1].count, 3u);
    FrameArena small(40);
    EXPECT_EQ(skinModelVertices(small, model.meshes, boneFramesOf(model), 0).error(), Error::OutOfMemory);
}

TEST(PoseBlend, WeightOneIsTheCurrentFrameAndZeroTheSourceInTheObjectsFrame) {
    data::Model model = weightedModel(3);
    model.boneTransforms[0] = BoneMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7};  // frame 0, bone 0
    FrameArena arena;
    const float turn = std::numbers::pi_v<float> / 2;
    const Vec3 offset{1, 2, 3};
    // The arguments after the model are the source frame, the previous pose, the offset, the turn,
    // the current frame and the current frame's weight.
    auto current = blendModelPose(arena, model, 0, {}, offset, turn, 2, 1.0f);
    ASSERT_TRUE(current.ok());
    ASSERT_EQ(current->boneCount, 2u);
    EXPECT_EQ(current->frameCount, 1u);
    // Frame 2 of a two-bone model starts at index 4. The match is exact because offset and turn
    // apply to the source only, which has no weight here.
    EXPECT_EQ(current->bones[0], model.boneTransforms[4]);
    EXPECT_EQ(current->bones[1], model.boneTransforms[5]);

    auto source = blendModelPose(arena, model, 0, {}, offset, turn, 2, 0.0f);
    ASSERT_TRUE(source.ok());
    // Turned by 90°: x -> -z... (x cos + z sin, y, z cos - x sin); the translation less the offset first.
    const float c = std::cos(turn), s = std::sin(turn);
    // The turn is about y, so the height in element 10 only loses the offset. With cos 0 and sin
    // 1, the translation (4, 4, 4) becomes (4, 4, -4).
    const BoneMatrix& b = source->bones[0];
    EXPECT_FLOAT_EQ(b[0], c);   // the x axis (1, 0, 0)
    EXPECT_FLOAT_EQ(b[2], -s);
    EXPECT_FLOAT_EQ(b[6], s);   // the z axis (0, 0, 1)
    EXPECT_FLOAT_EQ(b[8], c);
    EXPECT_FLOAT_EQ(b[9], 4 * c + 4 * s);   // (5, 6, 7) - (1, 2, 3) = (4, 4, 4)
    EXPECT_FLOAT_EQ(b[10], 4);
    EXPECT_FLOAT_EQ(b[11], 4 * c - 4 * s);

    // A source frame beyond the last is the last.
    auto clamped = blendModelPose(arena, model, 99, {}, {}, 0.0f, 99, 0.0f);
    ASSERT_TRUE(clamped.ok());
    // Frame 99 becomes frame 2, whose bone 1 is at index 5; with no offset and no turn its matrix
    // comes through unchanged.
    EXPECT_EQ(clamped->bones[1], model.boneTransforms[5]);
}

TEST(PoseBlend, ThePreviousPoseIsTheSourceOnlyWhenItHasTheBoneCount) {
    const data::Model model = weightedModel(2);
    FrameArena arena;
    const BoneMatrix previous[2] = {shifted(100, 0, 0), shifted(0, 100, 0)};
    auto fromPrevious = blendModelPose(arena, model, 1, previous, {}, 0.0f, 0, 0.5f);
    ASSERT_TRUE(fromPrevious.ok());
    // The current frame 0 gives 10 and the previous pose 100, so the blend is 55; source frame 1
    // is not used.
    EXPECT_FLOAT_EQ(fromPrevious->bones[0][9], 0.5f * 10 + 0.5f * 100);
    // One matrix does not match the model's two bones, so the previous pose is ignored and source
    // frame 1 takes its place: 15.
    auto fromFrame = blendModelPose(arena, model, 1, std::span<const BoneMatrix>(previous, 1), {}, 0.0f, 0, 0.5f);
    ASSERT_TRUE(fromFrame.ok());
    EXPECT_FLOAT_EQ(fromFrame->bones[0][9], 0.5f * 10 + 0.5f * 20);  // frame 1's bone 0
}

TEST(PoseBlend, AModelWithoutBonesPosesAsItIsAndAFullArenaIsOutOfMemory) {
    data::Model model = weightedModel(1);
    model.boneCount = 0;
    FrameArena arena;
    auto pose = blendModelPose(arena, model, 0, {}, {}, 0.0f, 0, 0.3f);
    ASSERT_TRUE(pose.ok());
    EXPECT_EQ(pose->boneCount, 0u);
    // The pose points at the caller's model and does not copy it, so the model must outlive the
    // pose.
    EXPECT_EQ(pose->model, &model);
    FrameArena none(8);
    EXPECT_EQ(blendModelPose(none, weightedModel(1), 0, {}, {}, 0.0f, 0, 0.3f).error(), Error::OutOfMemory);
}

TEST(ModelData, BaseRotationHeightRangeAndWeldMaps) {
    data::Model model;
    model.baseAngles = {0.0f, std::numbers::pi_v<float> / 2, 0.0f};  // Ry(-β): x goes to z
    data::ModelMesh a, b, empty;
    // Vertex 2 differs from vertex 0 only in its texture coordinates and still welds to it:
    // position alone decides. A map entry is the index of the first vertex at that position, so
    // vertex 6 maps to 1.
    a.vertices = {{0, 1, 0, 0, 0}, {2, -3, 1, 0, 0}, {0, 1, 0, 1, 1}, {-0.0f, 1, 0, 0, 0}, {kNaN, 1, 0, 0, 0},
                  {kNaN, 1, 0, 0, 0}, {2, -3, 1, 0, 0}};
    b.vertices = {{5, 7, 5, 0, 0}, {5, kNaN, 5, 0, 0}, {5, 7, 5, 0, 0}};
    model.meshes = {a, b, empty};
    ASSERT_TRUE(completeModel(model));
    // M · (1, 0, 0) = (cos β, 0, sin β)
    EXPECT_NEAR(model.baseRotation[0], 0.0f, 1e-6f);
    // The image of the x axis is read from elements 0, 3 and 6, a column, whereas a BoneMatrix
    // keeps it in elements 0 to 2.
    EXPECT_NEAR(model.baseRotation[6], 1.0f, 1e-6f);
    EXPECT_NEAR(model.baseRotation[2], -1.0f, 1e-6f);
    EXPECT_EQ(model.lowestY, -3.0f);
    // The range runs over all meshes, with the lowest from a and the highest from b; b's NaN
    // height leaves it untouched.
    EXPECT_EQ(model.highestY, 7.0f);
    ASSERT_EQ(model.weldMaps.size(), 3u);
    EXPECT_EQ(model.weldMaps[0], (std::vector<std::uint32_t>{0, 1, 0, 0, 4, 5, 1}));  // -0 is +0; NaN welds to nothing
    EXPECT_EQ(model.weldMaps[1], (std::vector<std::uint32_t>{0, 1, 0}));
    EXPECT_TRUE(model.weldMaps[2].empty());

    data::Model vertexless;
    ASSERT_TRUE(completeModel(vertexless));
    // Without vertices the lowest stays above the highest, so an empty range can be told from a
    // flat model at height 0.
    EXPECT_EQ(vertexless.lowestY, std::numeric_limits<float>::infinity());
    EXPECT_EQ(vertexless.highestY, -std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace halvren::render::raster
