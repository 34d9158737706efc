/*
 * Exercises a level's view from loading to teardown, together with the scroll, music, walk overlay
 * and heap pieces it is built from. The tests that enter a view call start to write a sample game
 * folder and switch to its level, build an entry over the fixture's renderer, mixer and sounds,
 * and read the outcome back from game. The tests of failing loads skip the game view, hand
 * loadLevelView a bare World and tear down what they get themselves. An empty mixer is the shared
 * sign that a view has let go of its music, so every fixture test ends with that check.
 */
#include "world/view/level_view.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/hosts/level_view_entry.h"
#include "data/level/model_source.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "support/sample_archives.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "world/levels/game_view.h"
#include "world/state/view/camera_projection.h"

namespace halvren::world {
namespace {

// Sounds found by file name; each decodes to a short mono sound.
data::SoundSource soundsNamed(std::set<std::string> names) {
    data::SoundSource source;
    // Both lambdas keep their own copy of the names, because the source is returned and used after
    // the parameter is gone.
    source.findSound = [names](data::SoundArchive, std::string_view name) -> std::optional<std::uint64_t> {
        if (names.count(std::string(name)) == 0) return std::nullopt;
        return 4;
    };
    source.decodeSound = [names](data::SoundArchive, std::string_view name) -> Result<data::Sound> {
        if (names.count(std::string(name)) == 0) return Error::NotFound;
        return data::Sound{{1, 2, 3, 4}, 1, 22050};
    };
    return source;
}

// Holds what an entered view points to: the renderer from the base class, the mixer, the sounds
// and the archive list. A test calls start first, may then place a hero, and enters the view last.
class LevelViews : public testing::SoftwareRendererTest {
protected:
    // The view is closed here and not left to the destructors. Members are destroyed in reverse
    // order, so sounds and mixer go before game, whose view was given pointers to both.
    void TearDown() override {
        closeGameView(game);
        EXPECT_TRUE(mixer.playing.empty());
        SoftwareRendererTest::TearDown();
    }
    // A sample game folder whose level has a background of that size, started into the game view.
    void start(std::string_view level, std::uint32_t width, std::uint32_t height) {
        testing::writeSampleGameFolder(dir.path(), level, width, height);
        datFolder = dir.path() + "/dat";
        LevelStartRequest request;
        request.startFlag = 1;
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves start but not
        // the test that called it.
        ASSERT_TRUE(switchLevel(game, datFolder, level, request));
    }
    // Reads datFolder and sounds as they are at the call, so a test sets both before asking for an
    // entry. With sounds still null the audio output is marked as absent, which keeps the tests
    // without music silent.
    LevelViewEntry entry() {
        LevelViewEntry e;
        e.sources.renderer = renderer_;
        e.sources.datFolder = datFolder;
        e.sources.soundOutput.audio = data::AudioOutput{sounds != nullptr, sounds.get(), &mixer};
        e.levelArchives = &archives;
        e.archiveIndex = &archiveIndex;
        return e;
    }
    // An actor of the World standing where the projection shows (x, y).
    void placeHero(float x, float y) {
        state::World& w = *game.world;
        script::runtime::ScriptObject* hero = *w.runtime->createObject("hero1", nullptr);
        // The World owns the record through a unique_ptr, so the raw pointer given to the hero
        // stays good when the vector grows.
        w.engineRecords.push_back(std::make_unique<state::WorldObject>());
        w.engineRecords.back()->kind = state::ObjectKind::actor;
        w.engineRecords.back()->placed = 1;
        hero->engine = w.engineRecords.back().get();
        for (std::string_view axis : {"x", "y", "z"})
            ASSERT_TRUE(script::runtime::setObjectVar(*hero, axis,
                                                      {script::ScriptValue::ofFloat(0.0f), script::VarKind::float_}));
        // The projection lifts an actor by 160 × actor_scale, 0.15 when the level sets none.
        constexpr float lift = 160.0f * 0.15f;
        // The lift is 160 × 0.15 = 24. Solving for a point at height 24 and then setting the actor
        // 24 lower makes the lifted point, which is what the projection shows, land on (x, y).
        const state::Vec3 at = state::backgroundToWorldAt(w.projection, x, y, lift);
        script::runtime::setPosition(*hero, {at.x, at.y, at.z - lift});
        // The hero is selected by name, so this text has to match the name the object was created
        // with.
        w.selected_hero = "hero1";
    }

    testing::TempDir dir;
    std::string datFolder;
    GameView game;
    data::Mixer mixer;
    std::unique_ptr<data::SoundCache> sounds;
    std::vector<std::string> archives;
    // Starts at a value outside the lists used here, so an index written by enterLevelView can be
    // told from an untouched one.
    std::size_t archiveIndex = 99;
};

// The starting scroll: the hero's point less (320, 230), clamped to the background less 640 × 480.
// The view's heap refuses sizes no machine gives before asking for them.
TEST(ViewHeap, AbsurdSizesAreRefusedWithoutAskingTheHeap) {
    const state::ViewAllocator heap = state::heapAllocator();
    // 2^41 bytes, the largest 64-bit count and zero all answer null; zero is refused just like the
    // huge sizes.
    for (const std::uint64_t bytes : {std::uint64_t{1} << 41, ~std::uint64_t{0}, std::uint64_t{0}})
        EXPECT_EQ(heap.allocate(heap.context, bytes, 16, true), nullptr) << bytes;
    // An ordinary size still has to succeed, or a heap that refuses everything would pass. The
    // release repeats the size and alignment of the request.
    void* small = heap.allocate(heap.context, 64, 16, true);
    ASSERT_NE(small, nullptr);
    heap.release(heap.context, small, 64, 16);
}

TEST_F(LevelViews, StartingScrollFollowsTheHeroWithinTheBackground) {
    struct Row {
        std::uint32_t width, height;
        float heroX, heroY, scrollX, scrollY;
    };
    // On 1600 × 1200 the limit is (960, 720). A hero at (900, 700) gives (580, 470), one at (100,
    // 100) would give negative values and stops at 0, and one at (5000, 5000) stops at the limit.
    // A 320 × 200 background is smaller than the window, so its limit is 0 and not negative.
    for (const Row row : {Row{1600, 1200, 900, 700, 580, 470}, Row{1600, 1200, 100, 100, 0, 0},
                          Row{1600, 1200, 5000, 5000, 960, 720}, Row{320, 200, 900, 700, 0, 0}}) {
        // The sums 2500, 1700, 6600 and 1220 all differ, so the number in a failure message tells
        // which row it was.
        SCOPED_TRACE(row.heroX + row.width);
        start("yard", row.width, row.height);
        placeHero(row.heroX, row.heroY);
        ASSERT_TRUE(enterLevelView(game, entry(), false));
        EXPECT_NEAR(game.camera.scroll_x, row.scrollX, 0.01f);
        EXPECT_NEAR(game.camera.scroll_y, row.scrollY, 0.01f);
        EXPECT_EQ(game.backgroundWidth, row.width);
        EXPECT_EQ(game.step_tick, game.world->tick);
        // Each row writes the folder again and starts the level anew, so the view of the row
        // before is closed first.
        closeGameView(game);
    }
}

// Taken back from the cache: the stored scroll (clamped), not the hero; without the cache a new view.
TEST_F(LevelViews, TheCacheGivesBackItsViewAndScroll) {
    start("yard", 1600, 1200);
    placeHero(900, 700);
    ASSERT_TRUE(enterLevelView(game, entry(), false));
    game.view.pending_scroll = 1;
    // 2000 lies beyond the limit of 960 and 12 lies within its range, so one axis shows the clamp
    // and the other shows the value kept as it is.
    game.view.pending_scroll_x = 2000.0f;
    game.view.pending_scroll_y = 12.0f;
    // Moving the view keeps its textures at the same address, so this pointer tells the cached
    // view from a freshly loaded one.
    const SDL_Texture* kept = game.view.background_textures.textures.front().get();
    game.view_cache.emplace("yard", std::move(game.view));
    game.view = state::LevelView{};
    game.view_loaded = false;

    // With false the cached view is left alone and a second one is loaded. The old texture is
    // still alive in the cache, so the new one cannot have the same address, and the scroll comes
    // from the hero: 900 - 320 = 580.
    ASSERT_TRUE(enterLevelView(game, entry(), false));
    EXPECT_EQ(game.view_cache.size(), 1u);
    EXPECT_NE(game.view.background_textures.textures.front().get(), kept);
    EXPECT_FLOAT_EQ(game.camera.scroll_x, 580.0f);

    closeLevelView(game);
    // With true the view moves out of the cache, which ends up empty, and its pending scroll is
    // used once: x is cut from 2000 to 960, y stays 12 and the flag is cleared.
    ASSERT_TRUE(enterLevelView(game, entry(), true));
    EXPECT_TRUE(game.view_cache.empty());
    EXPECT_EQ(game.view.background_textures.textures.front().get(), kept);
    EXPECT_FLOAT_EQ(game.camera.scroll_x, 960.0f);
    EXPECT_FLOAT_EQ(game.camera.scroll_y, 12.0f);
    EXPECT_EQ(game.view.pending_scroll, 0);
}

TEST_F(LevelViews, ArchiveIndexIgnoresCaseAndModelsBringLightTargets) {
    start("Level1", 640, 480);
    // The level is called "Level1" but its archive is listed as "level1", at index 1. The entries
    // around it make sure that neither the first archive nor a similar name is taken.
    archives = {"common/other.dat", "level1/sprite.dat", "Level2/sprite.dat"};
    auto models = data::openModelSource(datFolder);
    ASSERT_TRUE(models);
    LevelViewEntry e = entry();
    e.sources.modelSource = &*models;
    e.playMode = true;
    ASSERT_TRUE(enterLevelView(game, e, false));
    EXPECT_EQ(archiveIndex, 1u);
    EXPECT_EQ(game.world->interactions_on, 1);
    EXPECT_EQ(game.view.light_layers.present, 1);
    EXPECT_EQ(game.view.light_layers.colour.width, 640u);
    // Reads as an implication: if the World has a walk map, the view must have an overlay for it.
    // A sample level without a walk map passes too.
    ASSERT_FALSE(game.view.walk_overlay == nullptr && game.world->geometry.walkMap.present);
    closeGameView(game);
    // The test opened the model source, so it closes the roots itself, and only after the view
    // that was given the source is gone.
    data::closeAssetRoots(models->roots);
}

// The level's music at load, and none of it left in the mixer after the teardown.
TEST_F(LevelViews, MusicPlaysTheFallbackAndLeavesWithTheView) {
    start("yard", 640, 480);
    // There is no yard.mp3 among the sounds, so the level has no track of its own and the fallback
    // is taken. The cache must exist before entry() is called.
    sounds = std::make_unique<data::SoundCache>(soundsNamed({"battle1.mp3"}));
    game.world->battle_music_fallback = "battle1";
    ASSERT_TRUE(enterLevelView(game, entry(), false));
    EXPECT_EQ(game.view.sound.music_name, "battle1");
    EXPECT_EQ(game.view.sound.fallback, 1);
    EXPECT_EQ(mixer.playing.size(), 1u);
    closeGameView(game);
    EXPECT_TRUE(mixer.playing.empty());
}

TEST(LevelMusic, ChoosesOwnFileThenRowThenFallback) {
    struct Row {
        const char* level;
        std::set<std::string> files;
        const char* fallback;
        const char* played;  // empty: nothing plays
        std::uint8_t fallbackByte;
    };
    // In the last row no file has the level's full name, yet 03_museum plays and the fallback byte
    // stays 0, so a track found this way does not count as the fallback. In the third row nothing
    // can play, and the call must still succeed.
    const Row rows[] = {
        {"yard", {"yard.mp3", "battle1.mp3"}, "battle1", "yard", 0},
        {"yard", {"battle1.mp3"}, "battle1", "battle1", 1},
        {"yard", {}, "", "", 1},
        {"03_museum_hall", {"03_museum.mp3"}, "battle1", "03_museum", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        data::SoundCache cache(soundsNamed(row.files));
        data::Mixer mixer;
        state::LevelSound sound;
        sound.cache = &cache;
        sound.mixer = &mixer;
        ASSERT_TRUE(playLevelMusic(sound, row.level, row.fallback));
        EXPECT_EQ(sound.music_name, row.played);
        EXPECT_EQ(mixer.playing.size(), std::string(row.played).empty() ? 0u : 1u);
        // The fallback byte is compared only when a track plays, so the 1 in the silent row is not
        // checked.
        if (!std::string(row.played).empty()) {
            EXPECT_EQ(sound.fallback, row.fallbackByte);
            EXPECT_TRUE(mixer.playing.front().loop);
            // A second track takes the first one's place.
            ASSERT_TRUE(playLevelMusic(sound, row.level, row.fallback));
            EXPECT_EQ(mixer.playing.size(), 1u);
            EXPECT_EQ(mixer.playing.front().id, sound.music_id);
        }
    }
}

// Bad or missing archives: FileNotFound, and nothing left loaded.
TEST_F(LevelViews, LevelsWithoutTheirArchiveDoNotLoad) {
    testing::writeSampleGameFolder(dir.path(), "yard", 640, 480);
    datFolder = dir.path() + "/dat";
    struct Row {
        const char* level;
        Error error;
    };
    // The yard archive exists, so the two names with ".." show that path steps in a level name do
    // not lead to it. An empty name gives the same error as an unknown one.
    for (const Row row : {Row{"../yard", Error::FileNotFound}, Row{"nowhere", Error::FileNotFound},
                          Row{"yard/..", Error::FileNotFound}, Row{"", Error::FileNotFound}}) {
        SCOPED_TRACE(row.level);
        state::World world;
        world.level_name = row.level;
        auto loaded = loadLevelView(entry().sources, world);
        ASSERT_FALSE(loaded);
        EXPECT_EQ(loaded.error(), row.error);
    }
    state::World world;
    // A name of 300 characters is refused for its length, with an error different from that of a
    // missing archive.
    world.level_name = std::string(300, 'a');
    auto tooLong = loadLevelView(entry().sources, world);
    ASSERT_FALSE(tooLong);
    EXPECT_EQ(tooLong.error(), Error::NoSpaceLeft);
    // A World without a background slot loads without a background; its limit is (0, 0).
    world.level_name = "yard";
    auto bare = loadLevelView(entry().sources, world);
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->background_textures.empty());
    EXPECT_EQ(scrollLimit(*bare, true), (state::Vec2{0.0f, 0.0f}));
    // This view was never put into game, so the fixture's TearDown would not close it.
    teardownLevelView(*bare);
}

// A load failing after its music started (an overlay the renderer cannot
// make) takes the music out of the mixer again.
TEST_F(LevelViews, AFailedLoadReleasesItsMusic) {
    testing::writeSampleGameFolder(dir.path(), "yard", 640, 480);
    datFolder = dir.path() + "/dat";
    sounds = std::make_unique<data::SoundCache>(soundsNamed({"battle1.mp3"}));
    state::World world;
    world.level_name = "yard";
    world.battle_music_fallback = "battle1";
    // A present 2 × 2 map with four cells makes the load build an overlay, the step that needs the
    // renderer.
    world.geometry.walkMap.width = world.geometry.walkMap.height = 2;
    world.geometry.walkMap.cells.assign(4, data::WalkCell{0, 1});
    world.geometry.walkMap.present = true;
    LevelViewSources sources = entry().sources;
    sources.renderer = nullptr;
    auto loaded = loadLevelView(sources, world);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), Error::Sdl);
    EXPECT_TRUE(mixer.playing.empty());
    // With a renderer the same World loads, music and overlay both.
    sources.renderer = renderer_;
    auto view = loadLevelView(sources, world);
    ASSERT_TRUE(view);
    // Exactly one track also shows that the failed load left none behind. Only walkMap was filled
    // in, so the second overlay stays null.
    EXPECT_EQ(mixer.playing.size(), 1u);
    EXPECT_NE(view->walk_overlay, nullptr);
    EXPECT_EQ(view->walk2_overlay, nullptr);
    teardownLevelView(*view);
    EXPECT_TRUE(mixer.playing.empty());
}

TEST(WalkOverlay, ColoursByCellFlags) {
    data::WalkMap map;
    map.width = 5;
    map.height = 1;
    map.present = true;
    for (std::uint8_t flags : {0, 1, 2, 4, 7}) map.cells.push_back({0, flags});
    const data::RgbaImage image = walkOverlayImage(map);
    // Flag 1 alone has a colour of its own, and a cell without flags is fully transparent. Flags 2
    // and 4 share another colour that wins over flag 1: 7 contains all three bits and still gets
    // it.
    const std::uint8_t expected[5][4] = {
        {0, 0, 0, 0}, {40, 255, 80, 70}, {255, 60, 220, 200}, {255, 60, 220, 200}, {255, 60, 220, 200}};
    for (int i = 0; i < 5; ++i)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(image.pixels[static_cast<std::size_t>(i) * 4 + c], expected[i][c]) << i;
}

TEST(DeveloperKeys, BracketsWrapAroundTheArchives) {
    // The arguments are the current index, the number of archives and the step. One step back from
    // 0 of 5 gives 4, one step on from 4 gives 0, and an empty list answers 0.
    EXPECT_EQ(app::adjacentArchive(0, 5, -1), 4u);
    EXPECT_EQ(app::adjacentArchive(4, 5, 1), 0u);
    EXPECT_EQ(app::adjacentArchive(2, 5, -1), 1u);
    EXPECT_EQ(app::adjacentArchive(2, 5, 1), 3u);
    EXPECT_EQ(app::adjacentArchive(0, 0, 1), 0u);
}

}  // namespace
}  // namespace halvren::world
