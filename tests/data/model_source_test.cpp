/*
 * Loads models, effects and textures by name from an archive written to a temp folder, which
 * covers the way from a name through the packed entry to the decoded asset. A test hands its
 * entries to Source, which writes them, opens a model source on the folder and releases it when
 * the test ends.
 */
#include "data/level/model_source.h"

#include <gtest/gtest.h>

#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/level_fixtures.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::ArchiveFile;

std::string oneMeshModel() { return testing::mshChunk(2, ""); }

struct Source {
    testing::TempDir dir;
    ModelSource source;
    explicit Source(const std::vector<ArchiveFile>& files) {
        testing::writeDatArchive(dir.file("dat/common/other.dat"), files);
        auto opened = openModelSource(dir.file("dat"));
        EXPECT_TRUE(opened.ok());
        if (opened) source = std::move(opened).value();
    }
    // The body runs before the members are destroyed, so the source is released while its temp
    // folder still exists.
    ~Source() { releaseModelSource(source); }
};

TEST(ModelSource, LoadsModelsThroughTheModelsFolder) {
    Source s({{"gfx_3d\\box.msh", oneMeshModel()}, {"gfx_3d\\box.ani", testing::aniBytes({})},
              {"gfx_3d\\box.bfr", testing::bfrBytes(0, 0)}, {"gfx_3d\\marked.msh", oneMeshModel()},
              {"gfx_3d\\marked.ani", testing::aniBytes({})}, {"gfx_3d\\marked.bfr", testing::bfrBytes(0, 0)},
              {"gfx_3d\\marked.2s", ""}});
    // BOX finds box.msh because case does not matter here. The empty marked.2s shows that the
    // entry's presence alone sets has2sFile.
    auto box = loadModel(s.source, "BOX");
    ASSERT_TRUE(box.ok()) << errorName(box.error());
    EXPECT_EQ(box->meshes.size(), 1u);
    EXPECT_FALSE(box->has2sFile);
    auto marked = loadModel(s.source, "marked");
    ASSERT_TRUE(marked.ok());
    EXPECT_TRUE(marked->has2sFile);
}

TEST(ModelSource, ModelErrors) {
    const std::string badMesh = testing::mshChunk(3, std::string(8, '\0'));  // a mesh name before any mesh
    Source s({{"gfx_3d\\noani.msh", oneMeshModel()}, {"gfx_3d\\broken.msh", badMesh},
              {"gfx_3d\\late.msh", oneMeshModel()}, {"gfx_3d\\late.ani", testing::aniBytes({{"walk", 0, 2, 0, {}}})},
              {"gfx_3d\\late.bfr", testing::bfrBytes(2, 0)}});
    EXPECT_EQ(loadModel(s.source, "missing").error(), Error::NotFound);
    EXPECT_EQ(loadModel(s.source, "noani").error(), Error::NotFound);
    // The mesh is judged before the missing clips and frames are looked for.
    EXPECT_EQ(loadModel(s.source, "broken").error(), Error::BadChunk);
    // The clip ends at frame 2, but two frames leave 0 and 1 as the valid numbers.
    EXPECT_EQ(loadModel(s.source, "late").error(), Error::AnimOutOfRange);
    EXPECT_EQ(loadModel(s.source, std::string(250, 'm')).error(), Error::NoSpaceLeft);
}

TEST(ModelSource, EffectsAndTextures) {
    // Twenty bytes are five four-byte texels: four for the 2 by 2 level and one for the 1 by 1
    // level, hence the two mips expected below.
    const std::string texture =
        testing::write3df("argb8888", 1, 2, 1, 1, "", testing::argb8888Texels(std::vector<std::uint8_t>(4 * 5, 200)));
    Source s({{"gfx_3d\\effects\\spark\\spark.dsc", testing::effectDescriptorText({"a.png", "[add]", "b.png"})},
              {"gfx_3d\\textures\\t.3df", texture}});
    auto effect = loadEffect(s.source, "spark");
    ASSERT_TRUE(effect.ok());
    EXPECT_EQ(effect->frames, (std::vector<std::string>{"a.png", "b.png"}));
    EXPECT_EQ(effect->blend, EffectBlend::additive);
    EXPECT_EQ(loadEffect(s.source, "none").error(), Error::NotFound);
    // The name stands twice in the descriptor's path, as folder and as file, so 130 letters
    // already make 260.
    EXPECT_EQ(loadEffect(s.source, std::string(130, 'e')).error(), Error::NoSpaceLeft);

    // valueOr turns a failed load into an empty list, so the size check fails cleanly.
    EXPECT_EQ(loadTexture3dfMips(s.source, "t.3df").valueOr({}).size(), 2u);
    auto image = loadTexture3dfImage(s.source, "textures/t.3df");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2u);
    EXPECT_FALSE(loadTexture3dfImage(s.source, "textures/none.3df"));
}

TEST(ModelSource, OpenFailsWithoutCommonOther) {
    testing::TempDir dir;
    EXPECT_EQ(openModelSource(dir.file("dat")).error(), Error::FileNotFound);
}

}  // namespace
}  // namespace halvren::data
