/*
 * Writes small archives into a temporary folder, reads a level back through asset roots, and
 * checks which parts of the background and geometry come out. An absent file leaves its part unset
 * and the read still succeeds, while a broken background file or a path that is too long fails it.
 * Geometry is more lenient in one place: a broken second walk map costs only a warning.
 */
#include "data/level/level_background.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "data/level/level_geometry.h"
#include "support/dat_writer.h"
#include "support/image_fixtures.h"
#include "support/level_fixtures.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::ArchiveFile;

// A `dat` folder with one level "L"; the roots read its archives.
struct LevelFolder {
    testing::TempDir dir;
    AssetRoots roots;

    // Both archives are written even for empty lists, so a test without files reads archives that
    // lack the entries, not a folder that lacks the archives.
    LevelFolder(const std::vector<ArchiveFile>& sprite, const std::vector<ArchiveFile>& other) {
        testing::writeDatArchive(dir.file("dat/L/sprite.dat"), sprite);
        testing::writeDatArchive(dir.file("dat/L/other.dat"), other);
        roots.roots.push_back(ArchivesRoot{dir.file("dat"), {}});
    }
    // The body runs before the members are destroyed, so the roots are closed while dir still
    // exists.
    ~LevelFolder() { closeAssetRoots(roots); }
};

std::string lightsOf(std::size_t count) {
    LevelLighting spec;
    for (std::size_t i = 0; i < count; ++i) spec.lights.push_back({{1, 2, 3}, {0.5f, 0.5f, 0.5f}, 300});
    spec.ambient = {0.1f, 0.2f, 0.3f};
    spec.directionalColor = {1, 1, 1};
    spec.shadowLight = {0, -1, 0};
    spec.shadowIntensity = 0.75f;
    return testing::lightsText(spec);
}

TEST(LevelBackground, NoFilesGivesEveryPartAbsent) {
    LevelFolder level({}, {});
    auto background = readLevelBackground(level.roots, "L");
    ASSERT_TRUE(background.ok()) << errorName(background.error());
    EXPECT_EQ(background->imagePath, "");
    EXPECT_FALSE(background->hasLighting);
    EXPECT_TRUE(background->lights.empty());
    EXPECT_EQ(background->shadowIntensity, 0.0f);
    EXPECT_FALSE(background->hasDepth);
    EXPECT_FALSE(background->hasDepthScale);
    EXPECT_FALSE(background->hasCamera);
}

TEST(LevelBackground, EveryPartRead) {
    LevelFolder level({{"background\\L.jpg", "jpeg bytes"},
                       {"background\\L.cfg", testing::backgroundConfigText({{"gscale", 150}})},
                       {"background\\L.zbf", testing::writeDepthBuffer(2, 2, {0x0002, 0xC002, 0x0001, 0x0002})}},
                      {{"L.lts", lightsOf(2)}});
    auto background = readLevelBackground(level.roots, "L");
    ASSERT_TRUE(background.ok()) << errorName(background.error());
    // The path is the one looked up through the roots, not the archive's own entry name
    // `background\L.jpg`.
    EXPECT_EQ(background->imagePath, "levels/L/background.jpg");
    ASSERT_TRUE(background->hasLighting);
    ASSERT_EQ(background->lights.size(), 2u);
    EXPECT_EQ(background->lights[1].range, 300.0f);
    // Compared exactly, so the floats must come through the lights text unchanged.
    EXPECT_EQ(background->ambient, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(background->shadowIntensity, 0.75f);
    ASSERT_TRUE(background->hasDepth);
    // The words after the size decode to four samples: the first gives two zeros, the second
    // announces the literal samples 1 and 2.
    EXPECT_EQ(background->depth.samples, (std::vector<std::uint16_t>{0, 0, 1, 2}));
    ASSERT_TRUE(background->hasDepthScale);
    EXPECT_EQ(background->gscale, 150.0f);
    // The test passes only gscale to the config, so g0 and g1 are the values used when none are
    // given.
    EXPECT_EQ(background->g0, 57088.0f);
    EXPECT_EQ(background->g1, 27904.0f);
    EXPECT_FALSE(background->hasCamera);
}

TEST(LevelBackground, CameraConfig) {
    LevelFolder level({{"background\\L.cfg",
                        testing::backgroundConfigText(
                            {{"tl", 45}, {"vx", 10}, {"vy", 20}, {"vz", 30}, {"tx", 1}, {"ty", 2}, {"tz", 3}})}},
                      {});
    auto background = readLevelBackground(level.roots, "L");
    ASSERT_TRUE(background.ok());
    ASSERT_TRUE(background->hasCamera);
    // One config file feeds two independent parts: camera keys alone leave the depth scale unset,
    // just as gscale alone leaves the camera unset above.
    EXPECT_FALSE(background->hasDepthScale);
    EXPECT_EQ(background->vz, 30.0f);
    EXPECT_EQ(background->tz, 3.0f);
    EXPECT_EQ(background->tl, 45.0f);
}

TEST(LevelBackground, BkgIsTriedOverEveryRootBeforeJpg) {
    LevelFolder level({{"background\\L.jpg", "jpeg"}, {"background\\L.bkg", "bkg"}}, {});
    auto both = readLevelBackground(level.roots, "L");
    ASSERT_TRUE(both.ok());
    EXPECT_EQ(both->imagePath, "levels/L/background.bkg");

    // A project's jpg before Vardun's archives still yields the bkg.
    LevelFolder vardun({{"background\\L.bkg", "bkg"}}, {});
    testing::TempDir project;
    project.write("assets/levels/L/background.jpg", "project jpeg");
    // Placed ahead of the archives, so a search that tried both extensions in one root before
    // moving to the next would return the jpg and fail here.
    vardun.roots.roots.insert(vardun.roots.roots.begin(), FolderRoot{project.file("assets")});
    auto shadowed = readLevelBackground(vardun.roots, "L");
    ASSERT_TRUE(shadowed.ok());
    EXPECT_EQ(shadowed->imagePath, "levels/L/background.bkg");
}

TEST(LevelBackground, BrokenFilesAreErrors) {
    struct Case {
        const char* what;
        std::vector<ArchiveFile> sprite;
        std::vector<ArchiveFile> other;
        Error expected;
    };
    const std::vector<Case> cases = {
        {"three lights promised, two given", {}, {{"L.lts", lightsOf(2).replace(0, 8, "omniNo=3")}}, Error::BadSyntax},
        {"depth buffer magic", {{"background\\L.zbf", "zbc2" + std::string(8, '\0')}}, {}, Error::BadMagic},
        {"depth buffer cut", {{"background\\L.zbf", testing::writeDepthBuffer(2, 2, {0x8002, 0x0001})}}, {},
         Error::Truncated},
    };
    for (const Case& c : cases) {
        LevelFolder level(c.sprite, c.other);
        auto background = readLevelBackground(level.roots, "L");
        ASSERT_FALSE(background.ok()) << c.what;
        EXPECT_EQ(background.error(), c.expected) << c.what;
    }
}

TEST(LevelBackground, LongLevelNameIsNoSpaceLeft) {
    LevelFolder level({}, {});
    EXPECT_EQ(readLevelBackground(level.roots, std::string(240, 'a')).error(), Error::NoSpaceLeft);
    // "levels/" takes 7 characters and "/background.bkg" 15, so a name of 234 gives exactly 256,
    // the longest path accepted; 235 gives 257 and fails.
    EXPECT_EQ(backgroundFilePath(std::string(234, 'a'), "bkg")->size(), 256u);
    EXPECT_EQ(backgroundFilePath(std::string(235, 'a'), "bkg").error(), Error::NoSpaceLeft);
}

TEST(LevelGeometryFromRoots, ReadsLevelFilesAndWarnsOnBrokenWalk2) {
    LevelFolder level({}, {{"L.wm", testing::uniformWalkMap(3, 2, 1)}, {"L.wm2", "short"}});
    LogCapture log;
    auto geometry = readLevelGeometry(level.roots, "L");
    ASSERT_TRUE(geometry.ok()) << errorName(geometry.error());
    EXPECT_TRUE(geometry->walkMap.present);
    EXPECT_EQ(geometry->walkMap.cells.size(), 6u);
    EXPECT_FALSE(geometry->walkMap2.present);
    EXPECT_FALSE(geometry->grid.present);
    // The whole log is compared, so the missing grid must pass silently while the broken file is
    // named.
    EXPECT_EQ(log.text(), "warning: L.wm2: Truncated\n");

    auto absent = readLevelFile(level.roots, "L", "grid.cm");
    // Success with an empty optional means the file is absent; an error is kept for real failures,
    // such as the overlong name below.
    ASSERT_TRUE(absent.ok());
    EXPECT_FALSE(absent->has_value());
    EXPECT_EQ(readLevelFile(level.roots, "L", std::string(250, 'x')).error(), Error::NoSpaceLeft);
}

}  // namespace
}  // namespace halvren::data
