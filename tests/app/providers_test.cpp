/*
 * Opens the model, texture and drawing providers over small archives written to a temporary
 * folder, and checks how they are linked, when they stay empty and how they are released.
 * openProviders reads dat/common/other.dat below the app's data folder and fills three optionals
 * in App that point to one another. The data folder and the renderer must therefore be set before
 * it is called, and the providers released before the renderer goes.
 */
#include "app/start/providers.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/start/shutdown.h"
#include "app/loop/window.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/level_fixtures.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

using testing::ArchiveFile;

class ProvidersTest : public testing::SoftwareRendererTest {
protected:
    // Declared before app, so the folder is removed only after app has been destroyed.
    testing::TempDir dir;
    App app;

    void openOver(const std::vector<ArchiveFile>& files) {
        testing::writeDatArchive(dir.file("dat/common/other.dat"), files);
        app.dataFolder = dir.file("dat");
        app.renderer = renderer_;
        openProviders(app);
    }
    // The renderer belongs to the base fixture, so only the providers are released here, before
    // the base class takes its part down.
    void TearDown() override {
        releaseProviders(app);
        SoftwareRendererTest::TearDown();
    }
};

TEST_F(ProvidersTest, ModelsEffectsAndTexturesComeThroughTheProviders) {
    // The 20 bytes are five texels of 4 bytes: a 2 × 2 level and a 1 × 1 level, which gives the
    // two mips expected below.
    const std::string texture =
        testing::write3df("argb8888", 1, 2, 1, 1, "", testing::argb8888Texels(std::vector<std::uint8_t>(4 * 5, 200)));
    openOver({{"gfx_3d\\box.msh", testing::mshChunk(2, "")}, {"gfx_3d\\box.ani", testing::aniBytes({})},
              {"gfx_3d\\box.bfr", testing::bfrBytes(0, 0)},
              {"gfx_3d\\effects\\spark\\spark.dsc", testing::effectDescriptorText({"a.png"})},
              {"gfx_3d\\textures\\t.3df", texture}});
    ASSERT_TRUE(app.models && app.textures && app.drawContext);
    // The links are addresses of the optionals' contents inside App, so an App with open providers
    // must not be moved or copied.
    EXPECT_EQ(app.textures->models, &*app.models);  // one state, shared
    EXPECT_EQ(app.drawContext->models, &*app.models);
    EXPECT_EQ(app.drawContext->textures, &*app.textures);
    EXPECT_EQ(app.drawContext->renderer, renderer_);
    EXPECT_EQ(app.drawContext->blendModes, render::drawBlendModes());
    EXPECT_TRUE(app.drawContext->textures3df.empty());

    EXPECT_TRUE(data::loadModel(*app.models, "box").ok());
    EXPECT_TRUE(data::loadEffect(*app.models, "spark").ok());
    // A failed load becomes an empty list, so it shows up as size 0. This name is relative to the
    // textures folder, while the image load below names that folder itself, with a forward slash.
    EXPECT_EQ(data::loadTexture3dfMips(*app.textures, "t.3df").valueOr({}).size(), 2u);
    EXPECT_TRUE(data::loadTexture3dfImage(*app.textures, "textures/t.3df"));

    releaseProviders(app);
    EXPECT_FALSE(app.drawContext || app.textures || app.models);
    releaseProviders(app);  // nothing left to release
}

TEST_F(ProvidersTest, NoneWithoutAReadableCommonOther) {
    struct Case {
        const char* name;
        bool writeArchive;
        std::string bytes;
    };
    // In both cases the failure is seen only in the optionals staying empty, so code that uses a
    // provider has to check it first.
    for (const Case& c : {Case{"missing", false, ""}, Case{"not an archive", true, "garbage"}}) {
        SCOPED_TRACE(c.name);
        testing::TempDir folder;
        if (c.writeArchive) folder.write("dat/common/other.dat", c.bytes);
        app.dataFolder = folder.file("dat");
        app.renderer = renderer_;
        openProviders(app);
        EXPECT_FALSE(app.models.has_value());
        EXPECT_FALSE(app.textures.has_value());
        EXPECT_FALSE(app.drawContext.has_value());
    }
}

// The shutdown sequence releases the providers with their cached textures
// before the renderer goes.
TEST(Providers, ReleasedByTheSessionsReleaseSequence) {
    testing::SoftwareRenderer gfx;
    ASSERT_TRUE(gfx.ok()) << gfx.error();
    testing::TempDir dir;
    // An archive with no files in it is still readable, so the providers open.
    testing::writeDatArchive(dir.file("dat/common/other.dat"), {});
    App app;
    app.dataFolder = dir.file("dat");
    app.renderer = gfx.handOver();
    openProviders(app);
    ASSERT_TRUE(app.drawContext);
    // A real texture in the cache gives the release something to destroy. SDL_DestroyRenderer
    // frees the renderer's textures, so the handle has to let go of its texture before that.
    app.drawContext->textures3df["t"] =
        platform::TextureHandle(SDL_CreateTexture(app.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 2, 2));
    ASSERT_TRUE(app.drawContext->textures3df["t"]);
    SessionResources resources;
    releaseSession(app, resources);
    EXPECT_FALSE(app.drawContext || app.textures || app.models);
    EXPECT_EQ(app.renderer, nullptr);
}

}  // namespace
}  // namespace halvren::app
