/*
 * Builds the mesh, clip and frame files as byte strings in memory and checks what buildModel makes
 * of them, without touching the disk. The good cases follow values from the bytes into the model;
 * the broken ones damage a sound set of files and expect one exact error. The three inputs are
 * judged together, since clips must fit the frame count and bones need at least one frame. The
 * last test checks the length limit of model paths.
 */
#include "data/level/model.h"

#include <gtest/gtest.h>

#include "support/level_fixtures.h"

namespace halvren::data {
namespace {

using testing::ClipSpec;
using testing::MeshSpec;
using testing::ModelSpec;

// A small valid model that other tests copy and then damage. Weight ranges are half-open pairs
// into the weights: vertex 0 uses weight 0, vertex 1 uses weight 1, and vertex 2 has the empty
// range {2, 2}, which is allowed. A weight is a bone index and a percentage.
ModelSpec oneTriangle() {
    ModelSpec spec;
    spec.name = "crate";
    spec.bones = {{0, 0, 0}, {0, 1, 0}};
    MeshSpec mesh;
    mesh.name = "body";
    mesh.vertices = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}};
    mesh.weightRanges = {{0, 1}, {1, 2}, {2, 2}};
    mesh.weights = {{0, 100}, {1, 50}};
    mesh.triangles = {{0, 1, 2}};
    mesh.textureName = "crate.3df";
    spec.meshes = {mesh};
    return spec;
}

// The clip runs from frame 0 to frame 1 with the last frame included, so it needs a frame file
// with at least two frames.
std::vector<ClipSpec> oneClip() { return {{"idle", 0, 1, 0.5f, {{"step", 2.0f}}}}; }

TEST(Model, LoadsAllThreeFiles) {
    ModelSpec spec = oneTriangle();
    auto model = buildModel(testing::mshBytes(spec), testing::aniBytes(oneClip()), testing::bfrBytes(2, 2), true);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_EQ(model->name, "crate");
    EXPECT_EQ(model->bones.size(), 2u);
    ASSERT_EQ(model->meshes.size(), 1u);
    const ModelMesh& mesh = model->meshes[0];
    EXPECT_EQ(mesh.name, "body");
    EXPECT_EQ(mesh.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(mesh.vertices[2].v, 1);
    EXPECT_FLOAT_EQ(mesh.weights[1].weight, 0.5f);  // percent to fraction
    EXPECT_EQ(mesh.triangles[0], (std::array<std::uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ(mesh.textureName, "crate.3df");
    EXPECT_EQ(model->textureName, "crate.3df");
    ASSERT_EQ(model->clips.size(), 1u);
    EXPECT_EQ(model->clips[0].marks[0].name, "step");
    EXPECT_EQ(model->frameCount, 2u);
    EXPECT_EQ(model->boneCount, 2u);
    // There is one transform per bone and frame: 2 frames times 2 bones make 4.
    EXPECT_EQ(model->boneTransforms.size(), 4u);
    EXPECT_FLOAT_EQ(model->frameValues[1][0], 1);
    EXPECT_TRUE(model->has2sFile);
}

TEST(Model, SmallestModel) {
    // Zero frames are accepted here because the model has no bones; the same frame count with two
    // bones is an error in BrokenFiles.
    auto model = buildModel(testing::mshChunk(2, ""), testing::aniBytes({}), testing::bfrBytes(0, 0), false);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    ASSERT_EQ(model->meshes.size(), 1u);
    EXPECT_TRUE(model->meshes[0].vertices.empty());
    EXPECT_TRUE(model->bones.empty());
}

TEST(Model, WideTrianglesAndUnknownChunks) {
    ModelSpec spec = oneTriangle();
    spec.meshes[0].wideTriangles = true;
    // Type 99 is skipped whatever it holds. Type 8 is ignored too, but its payload must still have
    // four bytes: "1234" passes here and "123" is Truncated in BrokenFiles.
    std::string msh = testing::mshBytes(spec) + testing::mshChunk(99, "anything") + testing::mshChunk(8, "1234");
    auto model = buildModel(msh, testing::aniBytes({}), testing::bfrBytes(1, 2), false);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_EQ(model->meshes[0].triangles.size(), 1u);
}

TEST(Model, TextureNamesPerMesh) {
    std::string tex1, tex2;
    testing::putLengthText(tex1, "first");
    testing::putLengthText(tex2, "second");
    // Chunk order decides who gets a texture name. "first" comes before any mesh and so reaches
    // the model alone; "second" goes to the mesh opened last and also replaces the model's name,
    // which leaves mesh 0 without one.
    std::string msh = testing::mshChunk(9, tex1) + testing::mshChunk(2, "") + testing::mshChunk(2, "") +
                      testing::mshChunk(9, tex2);
    auto model = buildModel(msh, testing::aniBytes({}), testing::bfrBytes(0, 0), false);
    ASSERT_TRUE(model.ok());
    EXPECT_EQ(model->textureName, "second");
    EXPECT_EQ(model->meshes[0].textureName, "");
    EXPECT_EQ(model->meshes[1].textureName, "second");
}

TEST(Model, NamedPointsAndKeptValues) {
    std::string points;
    testing::putU32(points, 1);
    // The stored length is 9, but the name ends at the zero byte. The reader must still step over
    // all nine bytes, or the six floats after them would be read from the wrong place.
    testing::putLengthText(points, std::string("hand\0junk", 9));
    for (float f : {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f}) testing::putF32(points, f);
    testing::putU32(points, 0);
    std::string vec, one;
    for (float f : {7.0f, 8.0f, 9.0f}) testing::putF32(vec, f);
    testing::putF32(one, 0.25f);
    std::string bones;
    testing::putU32(bones, 1);
    for (int i = 0; i < 3; ++i) testing::putF32(bones, 0);
    std::string msh = testing::mshChunk(1, bones) + testing::mshChunk(13, points) + testing::mshChunk(11, vec) +
                      testing::mshChunk(14, vec) + testing::mshChunk(12, one);
    auto model = buildModel(msh, testing::aniBytes({}), testing::bfrBytes(1, 1), false);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    ASSERT_EQ(model->points.size(), 1u);
    EXPECT_EQ(model->points[0].name, "hand");
    EXPECT_FLOAT_EQ(model->points[0].z, 3);
    EXPECT_FLOAT_EQ(model->points[0].extra[2], 6);
    EXPECT_FLOAT_EQ(model->baseAngles[0], 7);
    EXPECT_FLOAT_EQ(model->size, 0.25f);
}

// A point record is 32 bytes beside its name, so short names must fit exactly.
TEST(Model, NamedPointsOfEveryNameLength) {
    // With length 0 the payload is 4 + 2 * 32 = 68 bytes, so a bounds check that asked for more
    // than 32 bytes per point would refuse a valid file.
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 112u, 113u}) {
        SCOPED_TRACE(length);
        std::string points;
        testing::putU32(points, 2);
        for (int i = 0; i < 2; ++i) {
            // The names differ by point, so finding 'b' in the second one shows that the first
            // record was consumed to its exact end.
            testing::putLengthText(points, std::string(length, static_cast<char>('a' + i)));
            for (int f = 0; f < 6; ++f) testing::putF32(points, static_cast<float>(f));
            testing::putU32(points, 0);
        }
        std::string bones;
        testing::putU32(bones, 1);
        for (int i = 0; i < 3; ++i) testing::putF32(bones, 0);
        // Everything except the points payload stays valid, so the result depends on that payload
        // alone.
        auto load = [&](const std::string& payload) {
            return buildModel(testing::mshChunk(1, bones) + testing::mshChunk(13, payload), testing::aniBytes({}),
                              testing::bfrBytes(1, 1), false);
        };
        auto model = load(points);
        ASSERT_TRUE(model.ok()) << errorName(model.error());
        ASSERT_EQ(model->points.size(), 2u);
        EXPECT_EQ(model->points[1].name, std::string(length, 'b'));
        EXPECT_FLOAT_EQ(model->points[1].extra[2], 5);
        // The missing byte belongs to the closing word of the second point, so a record counts as
        // cut short even when its name and floats are complete.
        EXPECT_EQ(load(points.substr(0, points.size() - 1)).error(), Error::Truncated);
    }
}

struct BrokenCase {
    const char* name;
    std::string msh;
    std::string ani;
    std::string bfr;
    Error error;
};

// Writes the two 32-bit words of a chunk head, size first, and no payload. A size of 7 is thus
// less than the head's own eight bytes, and 9 is one more than the bytes present.
std::string chunkHead(std::uint32_t size, std::uint32_t type) {
    std::string out;
    testing::putU32(out, size);
    testing::putU32(out, type);
    return out;
}

// Opens a mesh first, so that the vertex chunk fails for its count and not for lack of a mesh.
// payloadBytes includes the four bytes of the count: of 60 bytes, 56 remain, too few for three
// vertices of five floats, which take 60.
std::string vertexChunkClaiming(std::uint32_t count, std::size_t payloadBytes) {
    std::string payload;
    testing::putU32(payload, count);
    payload.resize(payloadBytes, '\0');
    return testing::mshChunk(2, "") + testing::mshChunk(4, payload);
}

TEST(Model, BrokenFiles) {
    ModelSpec spec = oneTriangle();
    const std::string goodMsh = testing::mshBytes(spec);
    const std::string goodAni = testing::aniBytes(oneClip());
    const std::string goodBfr = testing::bfrBytes(2, 2);

    ModelSpec fewRanges = spec;
    // Four vertices now share three weight ranges, which leaves the last vertex without one.
    fewRanges.meshes[0].vertices.push_back({0, 0, 1, 0, 0});
    ModelSpec badBone = spec;
    badBone.meshes[0].weights[1].first = 2;  // equals the bone count
    ModelSpec badTriangle = spec;
    // Three vertices allow the indices 0 to 2, so 3 is the first bad value.
    badTriangle.meshes[0].triangles[0][2] = 3;
    ModelSpec badRange = spec;
    badRange.meshes[0].weightRanges[2] = {2, 3};  // past the two weights
    ModelSpec reversedRange = spec;
    // Both ends lie within the two weights, so a check of the upper bound alone would let this
    // range through.
    reversedRange.meshes[0].weightRanges[0] = {1, 0};

    std::string hugeClipCount;
    testing::putU32(hugeClipCount, 0xFFFFFFFFu);
    std::string shortMark = goodAni.substr(0, goodAni.size() - 1);
    std::string hugeMarks = testing::aniBytes({{"idle", 0, 1, 0, {}}});
    // A clip without marks ends with its mark count, so the file's last four bytes are the ones to
    // overwrite.
    hugeMarks.replace(hugeMarks.size() - 4, 4, std::string("\xff\xff\xff\xff", 4));
    std::string hugeFrames;
    testing::putU32(hugeFrames, 0xFFFFFFFFu);

    // The frame file must have exactly the size its counts call for, so one byte too many is
    // Truncated as well. In the clip that runs from 10 to 9, both numbers lie within the 20
    // frames, which leaves their order as the sole fault.
    const BrokenCase cases[] = {
        {"chunk size 7", chunkHead(7, 2), goodAni, goodBfr, Error::BadChunk},
        {"chunk past the end", chunkHead(9, 2), goodAni, goodBfr, Error::BadChunk},
        {"huge chunk size", chunkHead(0xFFFFFFFFu, 2), goodAni, goodBfr, Error::BadChunk},
        {"mesh name before any mesh", testing::mshChunk(3, std::string(4, '\0')), goodAni, goodBfr, Error::BadChunk},
        {"triangles before any mesh", testing::mshChunk(15, std::string(4, '\0')), goodAni, goodBfr,
         Error::BadChunk},
        {"three vertices in 60 bytes", vertexChunkClaiming(3, 60), goodAni, goodBfr, Error::Truncated},
        {"vertex count near 2^32", vertexChunkClaiming(0xFFFFFFFFu, 70), goodAni, goodBfr, Error::Truncated},
        {"name longer than its chunk", testing::mshChunk(0, std::string("\x10\0\0\0ab", 6)), goodAni, goodBfr,
         Error::Truncated},
        {"ignored chunk 8 too short", testing::mshChunk(8, "123"), goodAni, goodBfr, Error::Truncated},
        {"fewer weight ranges than vertices", testing::mshBytes(fewRanges), goodAni, goodBfr, Error::BadChunk},
        {"weight bone equal to bone count", testing::mshBytes(badBone), goodAni, goodBfr, Error::BadChunk},
        {"triangle index out of range", testing::mshBytes(badTriangle), goodAni, goodBfr, Error::BadChunk},
        {"weight range past the weights", testing::mshBytes(badRange), goodAni, goodBfr, Error::BadChunk},
        {"reversed weight range", testing::mshBytes(reversedRange), goodAni, goodBfr, Error::BadChunk},
        {"ani shorter than 4", goodMsh, "abc", goodBfr, Error::Truncated},
        {"clip count above the length", goodMsh, hugeClipCount, goodBfr, Error::Truncated},
        {"mark cut short", goodMsh, shortMark, goodBfr, Error::Truncated},
        {"mark count near 2^32", goodMsh, hugeMarks, goodBfr, Error::Truncated},
        {"bfr one byte longer", goodMsh, goodAni, goodBfr + "x", Error::Truncated},
        {"bfr one byte shorter", goodMsh, goodAni, goodBfr.substr(1), Error::Truncated},
        {"bfr shorter than 4", goodMsh, goodAni, "ab", Error::Truncated},
        {"bfr frame count near 2^32", goodMsh, goodAni, hugeFrames, Error::Truncated},
        {"no frames with bones", goodMsh, testing::aniBytes({}), testing::bfrBytes(0, 2), Error::AnimOutOfRange},
        {"clip first after last", goodMsh, testing::aniBytes({{"a", 10, 9, 0, {}}}), testing::bfrBytes(20, 2),
         Error::AnimOutOfRange},
        {"clip last equal to frames", goodMsh, testing::aniBytes({{"a", 0, 2, 0, {}}}), goodBfr,
         Error::AnimOutOfRange},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = buildModel(c.msh, c.ani, c.bfr, false);
        // A row that loads by mistake ends the test here, because there would be no error to read;
        // a wrong error code is recorded and the next row still runs.
        ASSERT_FALSE(model.ok());
        EXPECT_EQ(model.error(), c.error);
    }
}

TEST(Model, PathLimit) {
    EXPECT_EQ(*modelAssetPath("hero", ".msh"), "models/hero.msh");
    // "models/" has 7 characters and ".msh" has 4, so 245 letters make 256, the longest path
    // accepted, and 246 make 257.
    EXPECT_TRUE(modelAssetPath(std::string(245, 'a'), ".msh").ok());
    EXPECT_EQ(modelAssetPath(std::string(246, 'a'), ".msh").error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::data
