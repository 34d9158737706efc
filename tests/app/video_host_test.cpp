/*
 * Plays a short generated clip through the app's video queue and checks what becomes of the
 * player, the queue and the mixer. SetUp encodes the clip into a temporary game folder and gives
 * the app a renderer; start() then fills the queue and launches the first playable entry through
 * the host built from the app. The tests move time by passing tick values to stepPlayingVideo
 * instead of waiting. Player, queue and mixer all live in the one App, which TearDown releases.
 */
#include "app/hosts/video_host.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include "app/app.h"
#include "app/start/shutdown.h"
#include "data/sound/sound_cache.h"
#include "world/view/sound_director.h"
#include "support/media_encoder.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

class VideoHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0.4 s at 15 pictures a second makes 6 pictures, so a step of 200 ms lands inside the
        // clip and one of 5000 ms far past its end.
        ASSERT_TRUE(testing::encodeVideo(game.file("avi/short.avi"), testing::VideoSpec{64, 48, 15, 0.4, true}));
        ASSERT_TRUE(gfx.ok()) << gfx.error();
        app.renderer = gfx.handOver();  // releaseApp destroys it
        app.startPath = game.path();
        app.audio.on = true;
    }
    void TearDown() override {
        releaseApp(app);
    }
    bool start(std::string_view list) {
        data::queueVideos(app.video, nullptr, list);
        data::VideoHost host = videoHostOf(app);
        return data::playNextVideo(app.video, host);
    }

    testing::TempDir game;
    testing::SoftwareRenderer gfx;
    App app;
};

TEST_F(VideoHostTest, PlayingVideoFollowsTheClockAndEndsIntoTheQueue) {
    ASSERT_TRUE(start("missing.avi, short.avi short.avi"));
    // The missing name is passed over and the first short.avi taken, so one of the three names is
    // left; a comma and a space both separate names.
    ASSERT_EQ(app.video.queue.size(), 1u);
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    EXPECT_EQ(app.audio.mixer.playing[0].category, data::SoundCategory::music);
    const std::uint64_t begin = app.video.player->startTick;

    EXPECT_TRUE(stepPlayingVideo(app, begin + 200));
    ASSERT_TRUE(app.video.player);
    EXPECT_EQ(app.video.player->framesShown, 4u);  // pictures at 0, 1/15, 2/15 and 3/15 s

    // Past its end the first one finishes and the second starts.
    const data::VideoPlayer* first = app.video.player.get();
    EXPECT_TRUE(stepPlayingVideo(app, begin + 5000));
    ASSERT_TRUE(app.video.player);
    EXPECT_NE(app.video.player.get(), first);
    EXPECT_TRUE(app.video.queue.empty());
    // A single entry with the new player's soundId shows that the first clip's sound was removed
    // and not left beside the second's.
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    EXPECT_EQ(app.audio.mixer.playing[0].id, app.video.player->soundId);

    // Counted from the second player's own startTick. This call ends the last video and still
    // returns true; the next one finds no player and returns false.
    EXPECT_TRUE(stepPlayingVideo(app, app.video.player->startTick + 5000));
    EXPECT_FALSE(app.video.player);
    EXPECT_TRUE(app.audio.mixer.playing.empty());
    EXPECT_FALSE(stepPlayingVideo(app, begin + 9000));
}

TEST_F(VideoHostTest, ReleaseStopsTheVideosSoundFirst) {
    ASSERT_TRUE(start("short.avi"));
    const data::Sound other{std::vector<std::int16_t>(10, 1), 1, 44100};
    ASSERT_TRUE(data::startSound(app.audio.mixer, data::SoundCategory::sfx, other, 1.0f, 0.0f, true));
    ASSERT_EQ(app.audio.mixer.playing.size(), 2u);
    // TearDown releases the same app again, so releaseApp must accept an app it has already
    // released.
    releaseApp(app);
    EXPECT_FALSE(app.video.player);
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    EXPECT_EQ(app.audio.mixer.playing[0].sound, &other);
}

// The video host the run loop hands the player interrupts a loaded level's
// sound: the level's music stops, its requests are dropped and the director
// rests; after the video it runs again, with the level's music from its
// start when the video asked for that.
TEST_F(VideoHostTest, AVideoInterruptsAndResumesTheLevelsMusic) {
    data::Sound tune{std::vector<std::int16_t>(22050, 100), 1, 22050};
    data::SoundCache cache{[&] {
        data::SoundSource source;
        // Every name resolves to the same offset and so to the one tune; the tests below tell
        // tracks apart by music_track and sound id, not by content.
        source.findSound = [](data::SoundArchive, std::string_view) -> std::optional<std::uint64_t> { return 4096; };
        source.decodeSound = [&](data::SoundArchive, std::string_view) -> Result<data::Sound> { return tune; };
        return source;
    }()};
    world::GameView& view = app.gameView;
    view.world = std::make_unique<world::state::World>();
    view.world->level_name = "harbor";
    view.view_loaded = true;
    world::state::LevelSound& sound = view.view.sound;
    // Borrowed pointer to a local: the fixture's app outlives the cache, hence the reset at the
    // end of the test.
    sound.cache = &cache;
    sound.mixer = &app.audio.mixer;
    sound.active = 1;
    view.world->music_queue.push_back({"theme", 0});
    ASSERT_TRUE(world::updateAudio(sound, *view.world, 0.0f, 0.0f));
    ASSERT_EQ(sound.music_track, "theme");
    const std::uint32_t theme = sound.music_id;
    ASSERT_NE(data::findPlayingSound(app.audio.mixer, theme), nullptr);

    // Without a restart the level stays silent after its video, so the second round begins with no
    // music playing and the track found at its end must have been started by the resume.
    for (const bool restart : {false, true}) {
        SCOPED_TRACE(restart);
        view.world->music_queue.push_back({"later", 0});
        app.video.queue.push_back({"short.avi", 0, 0, false, restart});
        data::VideoHost host = videoHostOf(app);
        ASSERT_TRUE(data::playNextVideo(app.video, host));
        ASSERT_TRUE(app.video.player);
        EXPECT_EQ(sound.active, 0);
        EXPECT_TRUE(sound.music_track.empty());
        EXPECT_TRUE(view.world->music_queue.empty());
        ASSERT_EQ(app.audio.mixer.playing.size(), 1u);  // the video's own sound only
        EXPECT_EQ(app.audio.mixer.playing[0].id, app.video.player->soundId);

        EXPECT_TRUE(stepPlayingVideo(app, app.video.player->startTick + 5000));
        EXPECT_FALSE(app.video.player);
        EXPECT_EQ(sound.active, 1);
        if (restart) {
            // The restarted track is named after level_name, not after the interrupted "theme".
            EXPECT_EQ(sound.music_track, "harbor");
            ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
            EXPECT_EQ(app.audio.mixer.playing[0].id, sound.music_id);
        } else {
            EXPECT_TRUE(sound.music_track.empty());
            EXPECT_TRUE(app.audio.mixer.playing.empty());
        }
    }
    world::resetLevelSound(sound);  // the tune goes with this test's cache
    sound.cache = nullptr;
}

}  // namespace
}  // namespace halvren::app
