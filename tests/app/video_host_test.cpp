#include "app/video_host.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include "app/app.h"
#include "app/shutdown.h"
#include "support/media_encoder.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

class VideoHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testing::encodeVideo(game.file("avi/short.avi"), testing::VideoSpec{64, 48, 15, 0.4, true}));
        surface = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
        app.renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(app.renderer, nullptr);
        app.startPath = game.path();
        app.audio.on = true;
    }
    void TearDown() override {
        releaseApp(app);
        SDL_DestroyRenderer(app.renderer);
        SDL_DestroySurface(surface);
    }
    bool start(std::string_view list) {
        data::queueVideos(app.video, nullptr, list);
        data::VideoHost host = videoHostOf(app);
        return data::playNextVideo(app.video, host);
    }

    testing::TempDir game;
    SDL_Surface* surface = nullptr;
    App app;
};

TEST_F(VideoHostTest, PlayingVideoFollowsTheClockAndEndsIntoTheQueue) {
    ASSERT_TRUE(start("missing.avi, short.avi short.avi"));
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
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    EXPECT_EQ(app.audio.mixer.playing[0].id, app.video.player->soundId);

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
    releaseApp(app);
    EXPECT_FALSE(app.video.player);
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    EXPECT_EQ(app.audio.mixer.playing[0].sound, &other);
}

}  // namespace
}  // namespace halvren::app
