/*
 * Checks the path from a list of names to a playing video: splitting the list, taking placement
 * from the rows, finding the file, and then playing, finishing and resuming the level. The
 * playback tests use real encoded clips and a real mixer, while the level is replaced by two hooks
 * that record their calls. Because those records are compared as whole lists, an extra or
 * misplaced hook call fails a test as well as a missing one.
 */
#include "data/video/video_queue.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include "base/log.h"
#include "support/media_encoder.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

std::vector<std::string> namesOf(const VideoPlayback& playback) {
    std::vector<std::string> names;
    for (const VideoQueueEntry& e : playback.queue) names.push_back(e.name);
    return names;
}

TEST(VideoQueue, ListsSplitAtCommasAndBlanks) {
    struct Case {
        const char* list;
        std::vector<std::string> names;
    };
    // Commas, blanks and tabs separate alike, and a run of them counts as one separator, so no
    // empty names enter the queue.
    const Case cases[] = {
        {"intro.avi, logo.avi", {"intro.avi", "logo.avi"}},
        {",,credits.avi", {"credits.avi"}},
        {"  a.avi\tb.avi ,, c.avi  ", {"a.avi", "b.avi", "c.avi"}},
        {"", {}},
        {" , ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        VideoPlayback playback;
        queueVideos(playback, nullptr, c.list);
        EXPECT_EQ(namesOf(playback), c.names);
    }
}

TEST(VideoQueue, PlacementComesFromTheRowOfExactlyThatName) {
    // The first row differs only in case and must not match. Of the two exact rows the earlier one
    // wins, giving the centred x and y 40 instead of 9, 9.
    const std::vector<VideoRow> rows = {
        {"INTRO.avi", 1, 2, false, false},
        {"intro.avi", videoCentred, 40, true, false},
        {"intro.avi", 9, 9, false, false},
    };
    VideoPlayback playback;
    // An entry that is already waiting has to stay in front, because queueing appends.
    playback.queue.push_back({"first", 0, 0, false, true});
    queueVideos(playback, &rows, "intro.avi other.avi");
    ASSERT_EQ(playback.queue.size(), 3u);
    EXPECT_EQ(playback.queue[0].name, "first");
    const VideoQueueEntry& intro = playback.queue[1];
    EXPECT_EQ(intro.x, videoCentred);
    EXPECT_EQ(intro.y, 40);
    EXPECT_TRUE(intro.doubled);
    EXPECT_FALSE(intro.restartLevelMusic);
    // A name without a row is still queued, at 0, 0 and not doubled.
    const VideoQueueEntry& other = playback.queue[2];
    EXPECT_EQ(other.x, 0);
    EXPECT_EQ(other.y, 0);
    EXPECT_FALSE(other.doubled);
}

TEST(VideoQueue, CaptionRowsMatchByBaseName) {
    const std::vector<VideoRow> rows = {{"avi/credits.avi", 0, 0, false, true}, {"intro.avi", 0, 0, false, false}};
    // The match is looser than equality: "credits", left of the row's name without folder and
    // extension, is enough to catch "credits2.avi". Case still counts, and a matching row without
    // the caption flag does not make a caption video.
    EXPECT_TRUE(isCaptionVideo(&rows, "credits2.avi"));
    EXPECT_FALSE(isCaptionVideo(&rows, "CREDITS.avi"));
    EXPECT_FALSE(isCaptionVideo(&rows, "intro.avi"));
    EXPECT_FALSE(isCaptionVideo(nullptr, "credits.avi"));
}

TEST(VideoFiles, NamesAreOnlyComparedWithTheListing) {
    testing::TempDir game;
    game.write("AVI/Intro.AVI", "x");
    // Two names that differ only in case need a file system that keeps them apart. They show that
    // the exact spelling is preferred before case is ignored.
    game.write("AVI/logo.avi", "x");
    game.write("AVI/LOGO.avi", "x");
    game.write("AVI/sub/inner.avi", "x");
    game.write("secret.avi", "x");
    VideoHost host;
    host.gamePath = game.path();
    struct Case {
        const char* name;
        const char* found;  // relative to the game folder, null: nothing
    };
    // Paths with a separator, a drive prefix or dots find nothing although some of their targets
    // exist, because no file in the listing has such a name. "sub" is in the folder, but it is a
    // folder and not a file.
    const Case cases[] = {
        {"intro.avi", "AVI/Intro.AVI"},
        {"LOGO.avi", "AVI/LOGO.avi"},
        {"logo.avi", "AVI/logo.avi"},
        {"missing.avi", nullptr},
        {"../secret.avi", nullptr},
        {"..\\secret.avi", nullptr},
        {"sub/inner.avi", nullptr},
        {"sub", nullptr},
        {"..", nullptr},
        {"C:intro.avi", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<std::string> path = findVideoFile(host, c.name);
        if (c.found == nullptr) {
            // The streamed part is evaluated only when the check fails, which is when path holds a
            // value, so the dereference is valid.
            EXPECT_FALSE(path.has_value()) << *path;
        } else {
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, game.file(c.found));
        }
    }
}

TEST(VideoFiles, AssetComesFirstAndPackagesUseTheirFolder) {
    testing::TempDir game;
    game.write("avi/intro.avi", "x");
    VideoHost host;
    // The package itself is never written to disk: its extension is enough to make the search use
    // the folder it lies in.
    host.gamePath = game.file("mod.hvp");
    EXPECT_EQ(findVideoFile(host, "intro.avi"), game.file("avi/intro.avi"));
    std::vector<std::string> asked;
    host.findAssetFile = [&](std::string_view logical) -> std::optional<std::string> {
        asked.emplace_back(logical);
        if (logical == "video/intro.avi") return std::string("/project/src/assets/video/intro.avi");
        return std::nullopt;
    };
    EXPECT_EQ(findVideoFile(host, "intro.avi"), "/project/src/assets/video/intro.avi");
    EXPECT_EQ(findVideoFile(host, "../intro.avi"), std::nullopt);
    // Only the plain name reached the hook. The one with "../" was refused before the asset
    // lookup, so a hook need not expect such names.
    EXPECT_EQ(asked, (std::vector<std::string>{"video/intro.avi"}));
    EXPECT_EQ(videoBaseFolder("/games/vardun"), "/games/vardun");
    EXPECT_EQ(videoBaseFolder("/games/mods/Big.HVP"), "/games/mods");
}

// Playing a queue against encoded videos, with the level's hooks recorded.
class VideoPlaybackTest : public ::testing::Test {
protected:
    // one.avi has a sound track and two.avi has none, which lets the tests tell from the mixer
    // which of them plays. broken.avi exists but is no video.
    static void SetUpTestSuite() {
        game = new testing::TempDir();
        ASSERT_TRUE(testing::encodeVideo(game->file("avi/one.avi"), testing::VideoSpec{64, 48, 15, 0.4, true}));
        ASSERT_TRUE(testing::encodeVideo(game->file("avi/two.avi"), testing::VideoSpec{64, 48, 15, 0.4, false}));
        game->write("avi/broken.avi", std::string(3000, 'z'));
    }
    static void TearDownTestSuite() { delete game; }

    void SetUp() override {
        surface = SDL_CreateSurface(8, 8, SDL_PIXELFORMAT_RGBA32);
        host.renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(host.renderer, nullptr);
        host.gamePath = game->path();
        host.mixer = &mixer;
        host.soundOn = true;
        // The return value tells the playback whether there was a level to interrupt, and this
        // decides whether resumeLevel is called at the end.
        host.interruptLevel = [this] {
            events.push_back("interrupt");
            return levelLoaded;
        };
        host.resumeLevel = [this](bool restart) { events.push_back(restart ? "resume+music" : "resume"); };
    }
    void TearDown() override {
        // The player was opened on the renderer and the renderer draws into the surface, so they
        // are released in this order.
        playback.player.reset();
        SDL_DestroyRenderer(host.renderer);
        SDL_DestroySurface(surface);
    }

    static testing::TempDir* game;
    SDL_Surface* surface = nullptr;
    Mixer mixer;
    VideoHost host;
    VideoPlayback playback;
    bool levelLoaded = true;
    std::vector<std::string> events;
};
testing::TempDir* VideoPlaybackTest::game = nullptr;

TEST_F(VideoPlaybackTest, MissingAndBrokenEntriesAreSkipped) {
    // The first name has no file and the second does not open; both are passed over within one
    // call. TWO.AVI finds two.avi despite its case and starts, and one.avi stays queued.
    queueVideos(playback, nullptr, "gone.avi broken.avi TWO.AVI one.avi");
    ASSERT_TRUE(playNextVideo(playback, host));
    EXPECT_EQ(namesOf(playback), (std::vector<std::string>{"one.avi"}));
    EXPECT_FALSE(playback.player->hasSound);
    EXPECT_TRUE(mixer.playing.empty());
}

TEST_F(VideoPlaybackTest, VideoOverALevelSilencesEffectsAndPlaysItsTrackAsMusic) {
    // The mixer refers to a sound instead of owning it, so these two must live as long as they may
    // be playing.
    Sound effect{{1, 2, 3}, 1, 44100};
    Sound music{{1, 2, 3}, 1, 44100};
    const std::uint32_t effectId = *startSound(mixer, SoundCategory::sfx, effect, 1, 0, true);
    const std::uint32_t musicId = *startSound(mixer, SoundCategory::music, music, 1, 0, true);
    queueVideos(playback, nullptr, "one.avi");
    // Set on the first entry only, to see whether the wish survives until the last video has
    // ended.
    playback.queue.front().restartLevelMusic = true;
    ASSERT_TRUE(playNextVideo(playback, host));
    EXPECT_EQ(events, (std::vector<std::string>{"interrupt"}));
    EXPECT_EQ(findPlayingSound(mixer, effectId), nullptr);
    EXPECT_NE(findPlayingSound(mixer, musicId), nullptr);
    const std::uint32_t trackId = playback.player->soundId;
    PlayingSound* track = findPlayingSound(mixer, trackId);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->category, SoundCategory::music);
    EXPECT_FALSE(track->loop);
    // The track plays straight from the player's own buffer. It has to be stopped before the
    // player is destroyed, or the mixer would read freed memory.
    EXPECT_EQ(track->sound, &playback.player->soundTrack);

    // A second call while one plays starts nothing.
    queueVideos(playback, nullptr, "two.avi");
    // The result is true because a video is on screen, not because a new one started; two.avi
    // remains in the queue.
    EXPECT_TRUE(playNextVideo(playback, host));
    EXPECT_EQ(playback.queue.size(), 1u);

    finishVideo(playback, host, false);
    EXPECT_EQ(findPlayingSound(mixer, trackId), nullptr);
    ASSERT_NE(playback.player, nullptr);  // two.avi goes on, the level waits
    // The interrupt hook runs for each video that starts, so a host must accept it again while its
    // level is already stopped. Resuming waits for the end of the queue.
    EXPECT_EQ(events, (std::vector<std::string>{"interrupt", "interrupt"}));
    finishVideo(playback, host, false);
    EXPECT_EQ(playback.player, nullptr);
    // The music restart asked for by one.avi was noted and carried over two.avi. Both notes are
    // cleared afterwards, so they cannot leak into the next queue.
    EXPECT_EQ(events, (std::vector<std::string>{"interrupt", "interrupt", "resume+music"}));
    EXPECT_FALSE(playback.interruptedLevel);
    EXPECT_FALSE(playback.restartNoted);
}

TEST_F(VideoPlaybackTest, ClearingTheQueueGoesStraightBackToTheLevel) {
    queueVideos(playback, nullptr, "one.avi two.avi");
    ASSERT_TRUE(playNextVideo(playback, host));
    // Passing true drops what is still queued: two.avi never starts, so there is a single
    // interrupt. No entry asked for the music, hence the plain resume.
    finishVideo(playback, host, true);
    EXPECT_EQ(playback.player, nullptr);
    EXPECT_TRUE(playback.queue.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"interrupt", "resume"}));
    EXPECT_TRUE(mixer.playing.empty());
}

TEST_F(VideoPlaybackTest, WithoutALevelOrSoundNothingIsResumedOrPlayed) {
    levelLoaded = false;
    host.soundOn = false;
    queueVideos(playback, nullptr, "one.avi");
    ASSERT_TRUE(playNextVideo(playback, host));
    EXPECT_TRUE(mixer.playing.empty());
    // Id 0 stands for no sound started, although one.avi does have a track.
    EXPECT_EQ(playback.player->soundId, 0u);
    finishVideo(playback, host, false);
    // The hook is still asked, but its answer false means there is nothing to resume.
    EXPECT_EQ(events, (std::vector<std::string>{"interrupt"}));
}

TEST_F(VideoPlaybackTest, ShotOpensSeeksAndReportsTheVideo) {
    // The report is written at info level, so the level is lowered before the call and put back to
    // warn at the end.
    setLogLevel(LogLevel::info);
    LogCapture log;
    Result<std::unique_ptr<VideoPlayer>> one = openVideoForShot(host, "ONE.avi", 250);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ((*one)->x, 0.0f);
    EXPECT_EQ((*one)->y, 60);
    EXPECT_TRUE((*one)->doubled);
    // The position is in milliseconds: 0.25 s x 15 = 3.75, so frames 0 to 3 have been shown, which
    // makes 4.
    EXPECT_EQ((*one)->framesShown, 4u);
    const std::string expected =
        "info: video ONE.avi: 64x48, frame 4, audio " + std::to_string((*one)->soundTrack.sampleCount()) + " samples\n";
    // The report repeats the name as it was asked for, not the spelling of the file on disk.
    EXPECT_EQ(log.text(), expected);
    EXPECT_GT((*one)->soundTrack.sampleCount(), 0u);
    // A shot decodes the track and reports its length but starts nothing in the mixer, even with
    // sound switched on.
    EXPECT_TRUE(mixer.playing.empty());

    Result<std::unique_ptr<VideoPlayer>> two = openVideoForShot(host, "two.avi", 0);
    ASSERT_TRUE(two.ok());
    EXPECT_TRUE(log.contains("info: video two.avi: 64x48, frame 1, audio 0 samples\n"));

    Result<std::unique_ptr<VideoPlayer>> missing = openVideoForShot(host, "../one.avi", 0);
    ASSERT_FALSE(missing.ok());
    // A name that leads to no file gives NoVideo, while a file that is found but does not open
    // gives NoFfmpeg.
    EXPECT_EQ(missing.error(), Error::NoVideo);
    Result<std::unique_ptr<VideoPlayer>> broken = openVideoForShot(host, "broken.avi", 0);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error(), Error::NoFfmpeg);
    setLogLevel(LogLevel::warn);
}

}  // namespace
}  // namespace halvren::data
