/*
 * Encodes short clips, opens them as players and streams, and moves the clock by hand to check
 * which picture is shown, how the sound track is decoded and how damaged input ends. Time enters
 * only through advanceVideo, so the picture tests do not depend on how fast the machine runs.
 * Opening reports errors by code, whereas a decoding error during playback just marks the player
 * finished.
 */
#include "data/video/video_player.h"

#include <gtest/gtest.h>

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_surface.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "data/video/video_stream.h"
#include "support/failing_allocation.h"
#include "support/media_encoder.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::data {
namespace {

using testing::VideoSpec;

// The clips are encoded once for the whole suite and only read by the tests. A test that needs a
// damaged file writes it into a temporary folder of its own, so the shared clips stay intact for
// the others.
class VideoPlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new testing::TempDir();
        // The clips are chosen for their rates: clip15 has 30 pictures and sound, clip25 has 25
        // pictures and no sound. The wide one is MJPEG, where each picture is a complete JPEG that
        // can be damaged on its own.
        ASSERT_TRUE(testing::encodeVideo(dir->file("clip15.avi"), VideoSpec{160, 120, 15, 2.0, true, 22050}));
        ASSERT_TRUE(testing::encodeVideo(dir->file("clip25.avi"), VideoSpec{96, 64, 25, 1.0, false, 22050}));
        ASSERT_TRUE(testing::encodeVideo(dir->file("wide.avi"), VideoSpec{320, 200, 15, 0.5, false, 22050, "mjpeg"}));
        frames15 = new std::vector<std::uint8_t>(testing::rawVideoFrames(dir->file("clip15.avi")));
    }
    static void TearDownTestSuite() {
        delete frames15;
        delete dir;
    }
    void SetUp() override { ASSERT_TRUE(gfx.ok()) << gfx.error(); }

    // Opens at y 60 and doubled, and turns any error into null. Tests that care about the error
    // code call openVideoPlayer themselves.
    std::unique_ptr<VideoPlayer> open(const std::string& name, std::int32_t x = 0) {
        auto player = openVideoPlayer(gfx.renderer(), dir->file(name), x, 60, true);
        return player ? std::move(player).value() : nullptr;
    }

    static testing::TempDir* dir;
    static std::vector<std::uint8_t>* frames15;
    testing::SoftwareRenderer gfx{16};
};
testing::TempDir* VideoPlayerTest::dir = nullptr;
std::vector<std::uint8_t>* VideoPlayerTest::frames15 = nullptr;

TEST_F(VideoPlayerTest, PictureAtATimeMatchesTheToolsDecoding) {
    const std::size_t frameBytes = 160 * 120 * 4;
    ASSERT_EQ(frames15->size(), 30 * frameBytes);
    // Each time gets a fresh player, so each is one jump from the start. For 1.03 the index is
    // floor(15.45) = 15 and 16 pictures count as shown; 1.97 gives 29, the last picture, and the
    // video is still not finished.
    for (double t : {0.0, 0.03, 0.5, 1.03, 1.97}) {
        SCOPED_TRACE("t = " + std::to_string(t));
        auto player = open("clip15.avi");
        ASSERT_NE(player, nullptr);
        advanceVideo(*player, t);
        const auto index = static_cast<std::size_t>(std::floor(t * 15));
        EXPECT_EQ(player->framesShown, index + 1);
        EXPECT_FALSE(player->finished);
        const std::uint8_t* expected = frames15->data() + index * frameBytes;
        std::uint64_t total = 0;
        int worst = 0;
        for (std::size_t i = 0; i < frameBytes; ++i) {
            const int d = std::abs(static_cast<int>(player->rgba[i]) - expected[i]);
            total += static_cast<std::uint64_t>(d);
            worst = std::max(worst, d);
        }
        // Same decoder, same conversion: only rounding of the colour step may differ.
        EXPECT_LE(static_cast<double>(total) / frameBytes, 0.5);
        EXPECT_LE(worst, 8);
    }
}

TEST_F(VideoPlayerTest, OpensWithItsSizePlaceAndSoundTrack) {
    auto player = open("clip15.avi", 7);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->width, 160u);
    EXPECT_EQ(player->height, 120u);
    EXPECT_EQ(player->x, 7.0f);
    EXPECT_EQ(player->y, 60);
    EXPECT_TRUE(player->doubled);
    EXPECT_EQ(player->framesShown, 0u);
    ASSERT_TRUE(player->hasSound);
    EXPECT_EQ(player->soundTrack.channels, 2u);
    EXPECT_EQ(player->soundTrack.sampleRate, 44100u);
    // Two seconds of sound, resampled from 22,050 Hz; mono spreads at -3 dB.
    EXPECT_NEAR(static_cast<double>(player->soundTrack.sampleCount()), 2 * 88200.0, 200.0);
    int loud = 0;
    // Counting samples above 2000 shows that the track holds a real signal and not silence of the
    // right length.
    for (std::int16_t s : player->soundTrack.samples) loud += std::abs(s) > 2000;
    EXPECT_GT(loud, 1000);
}

TEST_F(VideoPlayerTest, CompressedStereoTrackIsDecodedWhole) {
    testing::TempDir local;
    VideoSpec spec{64, 48, 15, 1.5, true, 44100};
    spec.audioCodec = "libmp3lame";
    spec.audioChannels = 2;
    ASSERT_TRUE(testing::encodeVideo(local.file("mp3.avi"), spec));
    auto opened = openVideoPlayer(gfx.renderer(), local.file("mp3.avi"), 0, 0, false);
    ASSERT_TRUE(opened);
    const std::unique_ptr<VideoPlayer>& player = *opened;
    ASSERT_TRUE(player->hasSound);
    // The encoder's padding adds at most a few MP3 frames.
    const double frames = static_cast<double>(player->soundTrack.sampleCount() / 2);
    // An MP3 frame holds 1152 samples per channel. The expected 66,150 may therefore come out
    // between 64,998 and 69,606.
    EXPECT_GE(frames, 1.5 * 44100 - 1152);
    EXPECT_LE(frames, 1.5 * 44100 + 3 * 1152);
}

TEST_F(VideoPlayerTest, CentredPlacement) {
    auto wide = open("wide.avi", videoCentred);
    ASSERT_NE(wide, nullptr);
    // Centring uses a width of 640 and the video's own width, not the doubled one: (640 - 320) / 2
    // = 160, and for the 96 wide clip (640 - 96) / 2 = 272.
    EXPECT_EQ(wide->x, 160.0f);
    EXPECT_FALSE(wide->hasSound);
    EXPECT_TRUE(wide->soundTrack.samples.empty());
    auto small = open("clip25.avi", videoCentred);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->x, 272.0f);
}

TEST_F(VideoPlayerTest, PicturesFollowTheClock) {
    struct Step {
        double t;
        std::uint64_t shown;
    };
    struct Case {
        const char* file;
        std::vector<Step> steps;
    };
    // The steps come in pairs just before and just after a change. At 25 per second the pictures
    // carry the times 0, 0.04 and 0.08, so with 1/15 s added the following ones are due at 0.0667,
    // 0.1067 and 0.1467.
    const Case cases[] = {
        // 15 per second: each picture exactly when the clock passes k/15.
        {"clip15.avi", {{0.0, 1}, {0.066, 1}, {0.067, 2}, {0.133, 2}, {0.134, 3}, {0.6, 10}}},
        // 25 per second: each picture 1/15 s after the previous picture's time.
        {"clip25.avi", {{0.0, 1}, {0.066, 1}, {0.067, 2}, {0.106, 2}, {0.107, 3}, {0.146, 3}, {0.147, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto player = open(c.file);
        ASSERT_NE(player, nullptr);
        for (const Step& step : c.steps) {
            // One player goes through all steps of a case, so the times have to rise.
            advanceVideo(*player, step.t);
            EXPECT_EQ(player->framesShown, step.shown) << "at " << step.t;
        }
    }
}

TEST_F(VideoPlayerTest, LateClockDropsPicturesButShowsTheDueOne) {
    // 25 per second, the clock jumps to 0.5 s: the picture shown is the first
    // whose time + 1/15 s lies beyond the clock, frame 11 (0.44 s).
    const std::vector<std::uint8_t> frames = testing::rawVideoFrames(dir->file("clip25.avi"));
    const std::size_t frameBytes = 96 * 64 * 4;
    ASSERT_EQ(frames.size(), 25 * frameBytes);
    auto player = open("clip25.avi");
    ASSERT_NE(player, nullptr);
    advanceVideo(*player, 0.5);
    // Dropped pictures count as shown: frames 0 to 11 make 12, although only frame 11 is left in
    // the picture buffer. Frame 10 is passed over because 0.40 + 0.0667 lies before 0.5.
    EXPECT_EQ(player->framesShown, 12u);
    EXPECT_DOUBLE_EQ(player->lastFrameTime, 0.44);
    int worst = 0;
    for (std::size_t i = 0; i < frameBytes; ++i) {
        worst = std::max(worst, std::abs(static_cast<int>(player->rgba[i]) - frames[11 * frameBytes + i]));
    }
    EXPECT_LE(worst, 8);
}

TEST_F(VideoPlayerTest, RunsToTheEndAndFinishes) {
    auto player = open("clip25.avi");
    ASSERT_NE(player, nullptr);
    advanceVideo(*player, 0.5);
    EXPECT_FALSE(player->finished);
    advanceVideo(*player, 60.0);
    EXPECT_TRUE(player->finished);
    EXPECT_EQ(player->framesShown, 25u);
    // Advancing a finished player must change nothing, since the clock may run on after the last
    // picture.
    advanceVideo(*player, 61.0);
    EXPECT_EQ(player->framesShown, 25u);
}

TEST_F(VideoPlayerTest, BrokenFilesAreRefusedOrEndEarly) {
    testing::TempDir broken;
    broken.write("garbage.avi", std::string(5000, 'g'));
    broken.write("empty.avi", "");
    // The overlong path and the one with a zero byte get errors of their own. A zero byte would
    // end the path early in a C call and could name a different file, so it is refused as a bad
    // name.
    const std::pair<std::string, Error> refused[] = {
        {broken.file("garbage.avi"), Error::NoVideo},
        {broken.file("empty.avi"), Error::NoVideo},
        {broken.file("missing.avi"), Error::NoVideo},
        {"/" + std::string(600, 'a'), Error::NameTooLong},
        {broken.file("nul") + std::string(1, '\0') + ".avi", Error::BadPathName},
        // A path that looks like another FFmpeg protocol is still only a file.
        {"subfile,,start,0,end,0,,:" + dir->file("clip15.avi"), Error::NoVideo},
    };
    for (const auto& [path, error] : refused) {
        auto player = openVideoPlayer(gfx.renderer(), path, 0, 0, false);
        ASSERT_FALSE(player) << path;
        EXPECT_EQ(player.error(), error) << path;
    }

    std::ifstream in(dir->file("clip15.avi"), std::ios::binary);
    std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    broken.write("half.avi", whole.substr(0, whole.size() / 2));
    auto opened = openVideoPlayer(gfx.renderer(), broken.file("half.avi"), 0, 0, false);
    // Half a file may be refused or may open; both are accepted. If it opens, it has to finish
    // with fewer than the 30 pictures of the whole clip.
    if (opened) {
        VideoPlayer* half = opened->get();
        advanceVideo(*half, 60.0);
        EXPECT_TRUE(half->finished);
        EXPECT_LT(half->framesShown, 30u);
    }
}

TEST_F(VideoPlayerTest, ADecodingErrorIsNamedAndEndsTheVideo) {
    std::ifstream in(dir->file("wide.avi"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Every picture after the first loses its JPEG data; the file still parses.
    const std::string start("\xFF\xD8\xFF", 3);
    std::size_t at = bytes.find(start);
    ASSERT_NE(at, std::string::npos);
    int wiped = 0;
    const std::string end("\xFF\xD9", 2);
    // The search starts one byte past the first picture's marker, so that picture stays whole and
    // must still decode.
    for (at = bytes.find(start, at + 1); at != std::string::npos; at = bytes.find(start, at + 1), ++wiped) {
        const std::size_t last = bytes.find(end, at);
        ASSERT_NE(last, std::string::npos);
        // The zeros take exactly the length of the JPEG data, end marker included, so the chunk
        // sizes and offsets of the AVI stay right.
        bytes.replace(at, last + 2 - at, std::string(last + 2 - at, '\0'));
    }
    // Makes sure that several pictures were really wiped; otherwise the error expected below would
    // prove nothing.
    ASSERT_GT(wiped, 2);
    testing::TempDir broken;
    broken.write("wiped.avi", bytes);

    auto stream = openVideoStream(broken.file("wiped.avi"));
    ASSERT_TRUE(stream) << errorName(stream.error());
    std::vector<std::uint8_t> rgba(std::size_t{(*stream)->width()} * (*stream)->height() * 4);
    double time = -1.0;
    int pictures = 0;
    // The loop stops on an error and also on a result that is ok but holds no time. The assertion
    // after it tells the two apart, so a quiet end of the stream does not pass for BadFrame.
    Result<std::optional<double>> next = std::optional<double>();
    for (int i = 0; i < 16; ++i) {
        next = (*stream)->decodeNext(rgba.data(), time);
        if (!next || !*next) break;
        // The time of the picture just decoded goes into the next call; -1.0 stands in before the
        // first one.
        time = **next;
        ++pictures;
    }
    EXPECT_EQ(pictures, 1);
    ASSERT_FALSE(next);
    EXPECT_EQ(next.error(), Error::BadFrame);

    auto opened = openVideoPlayer(gfx.renderer(), broken.file("wiped.avi"), 0, 0, false);
    ASSERT_TRUE(opened) << errorName(opened.error());
    // The player does not hand the decoding error on: it finishes with the one good picture
    // counted.
    advanceVideo(**opened, 60.0);
    EXPECT_TRUE((*opened)->finished);
    EXPECT_EQ((*opened)->framesShown, 1u);
}

TEST_F(VideoPlayerTest, ListsUnderAVideosNameOpenNothingTheyName) {
    // Each names a real video outside the folder it lies in.
    const std::string outside = dir->file("clip15.avi");
    // FFmpeg can recognise these list formats by their content, so the .avi name alone would not
    // keep it from following the path inside.
    const std::pair<const char*, std::string> lists[] = {
        {"playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:2,\n" + outside + "\n#EXT-X-ENDLIST\n"},
        {"concat list", "ffconcat version 1.0\nfile '" + outside + "'\n"},
    };
    testing::TempDir game;
    for (const auto& [what, text] : lists) {
        game.write("avi/intro.avi", text);
        auto stream = openVideoStream(game.file("avi/intro.avi"));
        ASSERT_FALSE(stream) << what;
        EXPECT_EQ(stream.error(), Error::NoVideo) << what;
        // The sound decoder reports no error here but an empty track, the same as for a video
        // without sound.
        auto track = decodeVideoAudio(game.file("avi/intro.avi"));
        ASSERT_TRUE(track) << what;
        EXPECT_TRUE(track->samples.empty()) << what;
    }
    EXPECT_TRUE(openVideoStream(outside));  // the video itself opens
}

// A video load is a memory boundary: out of memory anywhere in it (the
// stream, the whole sound track, the picture buffer) is OutOfMemory with
// nothing left behind, and the next open plays.
TEST_F(VideoPlayerTest, AVideoLoadThatRunsOutOfMemoryIsOutOfMemory) {
    // Built outside the armed call, so its own allocations are not among those made to fail.
    const VideoFile file(dir->file("clip15.avi"));
    // Once unarmed first, so that the video libraries are loaded before any
    // allocation fails.
    auto reference = openVideoPlayer(gfx.renderer(), file, 0, 0, false);
    ASSERT_TRUE(reference);
    ASSERT_TRUE((*reference)->hasSound);
    const std::uint64_t trackSamples = (*reference)->soundTrack.sampleCount();
    int failures = 0;
    // Lets one more allocation succeed in each round, so the failure moves step by step through
    // the whole load. The loop ends with the first round that loads without any allocation
    // failing.
    for (long allowed = 0;; ++allowed) {
        // Starting from Unexpected means that a call that never assigned a result cannot be
        // mistaken for OutOfMemory.
        Result<std::unique_ptr<VideoPlayer>> player = Error::Unexpected;
        const bool failed =
            testing::runFailingAfter(allowed, [&] { player = openVideoPlayer(gfx.renderer(), file, 0, 0, false); });
        if (player) {
            // Only the sound track's trim may fail and let the load go on.
            EXPECT_EQ((*player)->soundTrack.sampleCount(), trackSamples) << "allowed " << allowed;
            if (!failed) break;
            continue;
        }
        // An error is accepted only if an allocation was made to fail in this round; any other
        // error is a real fault of the load.
        ASSERT_TRUE(failed) << "allowed " << allowed << ": " << errorName(player.error());
        EXPECT_EQ(player.error(), Error::OutOfMemory) << "allowed " << allowed;
        ++failures;
    }
    EXPECT_GT(failures, 3);
}

}  // namespace
}  // namespace halvren::data
