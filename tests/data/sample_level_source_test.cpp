/*
 * Opens a level written to a temporary folder as a DataSource and compares what its functions
 * return with what the writer put there. The source is a record of functions that take its state
 * pointer as first argument, and release must be called once, after the last of them. The mods
 * folders are a shared setting read while opening, so each test sets them first and restores them
 * afterwards. Models and effects come from a separate source with its own release.
 */
#include <gtest/gtest.h>

#include "base/log.h"
#include "data/image/background.h"
#include "data/level/classic_data_source.h"
#include "data/archive/game_folders.h"
#include "data/level/level_background.h"
#include "data/level/model_source.h"
#include "support/sample_archives.h"
#include "support/sample_game.h"
#include "support/sample_level.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

// The sample level written into a `dat` folder like an installed Vardun's,
// as the sample game folder holds it.
TEST(SampleLevelSource, LoadsThroughTheDataSource) {
    // Both are multiples of 8 because the walk map has one cell for 8 by 8 pixels; here it becomes
    // 8 by 6 cells.
    constexpr std::uint32_t width = 64, height = 48;
    testing::SampleLevelNames names = testing::sampleLevelNames("yard");
    testing::TempDir game;
    testing::writeSampleGameFolder(game.path(), "yard", width, height);
    // The folder below mods carries the level's name, which is what makes the file an override of
    // this level.
    game.write("mods/yard/readme.txt", "loose");

    // The setting outlives the test, so the old value is kept to be put back.
    ModsFolders savedMods = modsFolders();
    setModsFolders({game.file("mods"), std::nullopt});
    // Captures from before the opening until the check for an empty log below, so a warning from
    // the calls between them fails the test.
    LogCapture log;
    auto opened = openClassicDataSource(game.file("dat"), "yard");
    // Restored before the assertion, which may leave the test early. The override read further
    // down still works, so an opened source does not depend on the current setting.
    setModsFolders(savedMods);
    ASSERT_TRUE(opened) << errorName(opened.error());
    // Copying the record copies the state pointer, not the state, so the copies share one level.
    DataSource source = *opened;
    void* state = source.state;

    EXPECT_EQ(source.spriteNames.size(), 4u);  // cfg, zbf, bkg, torch
    EXPECT_EQ(source.gamestartNames, (std::vector<std::string>{"start.scr"}));
    EXPECT_EQ(source.overrideNames, (std::vector<std::string>{"readme.txt"}));
    // The file was written as readme.txt, so override names are matched without regard to case.
    EXPECT_EQ(source.readOverrideFile(state, "README.TXT").valueOr(""), "loose");

    auto geometry = source.levelGeometry(state);
    ASSERT_TRUE(geometry.ok()) << errorName(geometry.error());
    EXPECT_EQ(geometry->walkMap.width, width / 8);
    EXPECT_EQ(geometry->walkMap.height, height / 8);
    EXPECT_TRUE(geometry->walkMap2.present);
    EXPECT_TRUE(geometry->grid.present);
    // Cells are stored row by row in a grid 10 wide, so index 13 is column 3 of row 1.
    EXPECT_EQ(geometry->grid.cells[1 * 10 + 3], 1u);
    ASSERT_EQ(geometry->areas.size(), 2u);
    EXPECT_EQ(geometry->areas[0].name, "exit");
    ASSERT_EQ(geometry->paths.size(), 1u);
    EXPECT_EQ(geometry->paths[0].name, "patrol");

    auto background = source.levelBackground(state);
    ASSERT_TRUE(background.ok()) << errorName(background.error());
    EXPECT_EQ(background->imagePath, "levels/yard/background.bkg");
    EXPECT_TRUE(background->hasLighting);
    EXPECT_EQ(background->lights.size(), 2u);
    EXPECT_TRUE(background->hasDepthScale);
    EXPECT_EQ(background->gscale, 150.0f);
    ASSERT_TRUE(background->hasDepth);
    EXPECT_EQ(background->depth.width, width);
    EXPECT_EQ(background->depth.samples.front(), 0x4000u);

    // The background record gives only the path of the picture; its bytes are read through asset
    // roots over the same dat folder.
    AssetRoots roots;
    roots.roots.push_back(ArchivesRoot{game.file("dat"), {}});
    auto imageBytes = readAsset(roots, background->imagePath);
    ASSERT_TRUE(imageBytes.ok());
    auto image = decodeBackground(*imageBytes);
    ASSERT_TRUE(image.ok()) << errorName(image.error());
    EXPECT_EQ(image->width, width);
    // The fourth byte is the alpha of the first pixel, so the picture decodes as opaque.
    EXPECT_EQ(image->pixels[3], 255u);
    closeAssetRoots(roots);

    BackgroundSize size = source.backgroundSize(state);
    EXPECT_TRUE(size.found);
    EXPECT_EQ(size.width, width);
    EXPECT_EQ(size.height, height);
    EXPECT_EQ(source.spriteFrameCount(state, "torch"), 2u);

    // The commands and the points are stored as two entries, .scr and .pts, and come back joined
    // in one result.
    auto scriptlet = source.sceneScripts(state, names.scriptlet);
    ASSERT_TRUE(scriptlet.ok()) << errorName(scriptlet.error());
    EXPECT_EQ(scriptlet->commands.size(), 4u);
    // Lines count from 1 and skipped lines are counted, so the first command stands on the second
    // line of its file.
    EXPECT_EQ(scriptlet->commands[0].line, 2u);
    EXPECT_EQ(scriptlet->points.size(), 2u);

    auto dialogue = source.dialog(state, names.dialogue, 0);
    ASSERT_TRUE(dialogue.ok()) << errorName(dialogue.error());
    ASSERT_EQ(dialogue->size(), 3u);
    EXPECT_EQ((*dialogue)[0].voice, "yard_meet_xx_00.wav");
    EXPECT_TRUE(source.hasVoice(state, (*dialogue)[0].voice));
    // A dialogue line without a stored voice is a normal case: the answer is false and nothing is
    // logged.
    EXPECT_FALSE(source.hasVoice(state, (*dialogue)[1].voice));

    auto vars = source.readVariablesFile(state, names.object);
    ASSERT_TRUE(vars.ok());
    ASSERT_EQ(vars->size(), 2u);
    EXPECT_EQ((*vars)[1].value, "Old Tom");
    auto walk = source.readDataFile(state, "yard.wm");
    // There are two layers to check: ok() says that the read did not fail, has_value() that there
    // was such a file.
    ASSERT_TRUE(walk.ok());
    EXPECT_TRUE(walk->has_value());
    EXPECT_TRUE(source.findInLevelArchives(state, std::nullopt, "yard.ap")->has_value());
    EXPECT_EQ(log.text(), "");

    // The same copy of the record the world keeps is released once.
    DataSource worldCopy = source;
    // From here on neither source nor worldCopy may be used, nor released again, since both hold
    // the same state.
    worldCopy.release(worldCopy.state);

    // The model source opens the dat folder for itself, so it works after the level's state is
    // gone.
    auto models = openModelSource(game.file("dat"));
    ASSERT_TRUE(models.ok());
    auto model = loadModel(*models, names.model);
    ASSERT_TRUE(model.ok()) << errorName(model.error());
    EXPECT_EQ(model->frameCount, 2u);
    auto effect = loadEffect(*models, names.effect);
    ASSERT_TRUE(effect.ok());
    EXPECT_EQ(effect->blend, EffectBlend::additive);
    // The model source needs its own release, after the last load from it.
    releaseModelSource(*models);
}

// The level of the sample game folder opens and reads whole.
TEST(SampleLevelSource, SampleGameLevelLoads) {
    testing::TempDir game;
    testing::writeSampleGame(game.path());
    ModsFolders savedMods = modsFolders();
    // With both mods folders unset, loose files of an earlier setting cannot take the place of the
    // generated level's files.
    setModsFolders({});
    auto opened = openClassicDataSource(game.file("dat"), testing::kSampleLevel);
    setModsFolders(savedMods);
    ASSERT_TRUE(opened) << errorName(opened.error());
    DataSource source = *opened;
    auto geometry = source.levelGeometry(source.state);
    ASSERT_TRUE(geometry.ok()) << errorName(geometry.error());
    EXPECT_TRUE(geometry->walkMap.present);
    EXPECT_TRUE(geometry->grid.present);
    auto background = source.levelBackground(source.state);
    ASSERT_TRUE(background.ok()) << errorName(background.error());
    EXPECT_EQ(background->imagePath, "levels/sample/background.bkg");
    EXPECT_TRUE(background->hasDepth && background->hasLighting && background->hasDepthScale);
    BackgroundSize size = source.backgroundSize(source.state);
    // The sample level has the full picture size, unlike the 64 by 48 of the test above.
    EXPECT_EQ(size.width, 640u);
    EXPECT_EQ(size.height, 480u);
    EXPECT_EQ(source.spriteFrameCount(source.state, "door"), 3u);
    testing::SampleLevelNames names = testing::sampleLevelNames(testing::kSampleLevel);
    EXPECT_TRUE(source.sceneScripts(source.state, names.scriptlet).ok());
    EXPECT_TRUE(source.dialog(source.state, names.dialogue, 0).ok());
    // Released last, because the calls above use the state.
    source.release(source.state);
}

}  // namespace
}  // namespace halvren::data
