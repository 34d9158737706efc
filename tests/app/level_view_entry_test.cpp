// The App's adapters over the level view: entering the current World's view
// and opening another level archive from a loaded view.
#include "app/hosts/level_view_entry.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/start/level_archives.h"
#include "app/start/shutdown.h"
#include "support/sample_archives.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

class LevelViewEntryTest : public testing::SoftwareRendererTest {
protected:
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        testing::writeSampleGameFolder(dir.path(), "yard", 1280, 960);
        testing::writeSampleGameFolder(dir.path(), "dock", 640, 480);
        app.renderer = renderer_;
        app.dataFolder = dir.path() + "/dat";
        auto archives = listLevelArchives(app.dataFolder);
        ASSERT_TRUE(archives);
        app.levelArchives = *archives;
    }
    void TearDown() override {
        releaseApp(app);
        SoftwareRendererTest::TearDown();
    }
    std::size_t archiveOf(std::string_view level) {
        for (std::size_t i = 0; i < app.levelArchives.size(); ++i)
            if (app.levelArchives[i] == std::string(level) + "/sprite.dat") return i;
        ADD_FAILURE() << level;
        return 0;
    }

    testing::TempDir dir;
    App app;
};

TEST_F(LevelViewEntryTest, EnteringFollowsTheArchiveAndSelectingReEntersTheNewLevel) {
    world::LevelStartRequest request;
    request.startFlag = 1;
    ASSERT_TRUE(world::switchLevel(app.gameView, app.dataFolder, "yard", request));
    app.gameView.camera.zoom = 3.0f;
    app.gameView.camera.scroll_x = 77.0f;
    ASSERT_TRUE(enterLevelView(app, false));
    EXPECT_TRUE(app.gameView.view_loaded);
    EXPECT_EQ(app.screens.viewer.archiveIndex, archiveOf("yard"));
    EXPECT_EQ(app.gameView.backgroundWidth, 1280u);
    EXPECT_EQ(app.gameView.camera.zoom, 1.0f);
    EXPECT_EQ(app.gameView.camera.scroll_x, 0.0f);

    // A loaded view: the new archive's level is entered in its place.
    ASSERT_TRUE(selectLevelView(app, archiveOf("dock")));
    ASSERT_TRUE(app.gameView.world);
    EXPECT_EQ(app.gameView.world->level_name, "dock");
    EXPECT_TRUE(app.gameView.view_loaded);
    EXPECT_EQ(app.gameView.backgroundWidth, 640u);
    EXPECT_EQ(app.screens.viewer.archiveIndex, archiveOf("dock"));

    // An archive that cannot be opened leaves no World and no view.
    const Status missing = selectLevelView(app, app.levelArchives.size());
    ASSERT_FALSE(missing);
    EXPECT_FALSE(app.gameView.world);
    EXPECT_FALSE(app.gameView.view_loaded);
}

}  // namespace
}  // namespace halvren::app
