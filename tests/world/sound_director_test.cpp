/*
 * Sound requests are placed in a World, a frame of the director is run, and the outcome is read
 * from the mixer and from trace lines. The fixture's cache decodes each name to the same short
 * tone, so sounds are told apart by the names in the trace. Time does not advance by itself: tests
 * set world.tick by hand for fades and clear the mixer where a sound should have finished. The
 * final test calls the menu sound function on its own, without the director.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/sound/mixer.h"
#include "data/sound/sound_cache.h"
#include "rules/rules.h"
#include "script/runtime/object.h"
#include "script/runtime/runtime.h"
#include "world/view/sound_director.h"

namespace halvren::world {
namespace {

using data::PlayingSound;
using data::SoundCategory;

// A sound cache that finds every name but those starting "missing", a
// mixer, and the director's trace as lines.
struct Director : ::testing::Test {
    // Has to come before the cache, whose decode callback hands out copies of it.
    data::Sound tone{std::vector<std::int16_t>(64, 100), 1, 22050};
    data::SoundCache cache{[this] {
        data::SoundSource source;
        source.findSound = [](data::SoundArchive, std::string_view name) -> std::optional<std::uint64_t> {
            if (name.starts_with("missing")) return std::nullopt;
            // A reported size independent of the tone's real length; the dialog timing test relies
            // on it.
            return 16384;
        };
        source.decodeSound = [this](data::SoundArchive, std::string_view) -> Result<data::Sound> { return tone; };
        return source;
    }()};
    data::Mixer mixer;
    state::LevelSound sound;
    state::World world;
    std::vector<std::string> lines;

    void SetUp() override {
        // The level sound holds plain pointers to the fixture's cache and mixer, which are
        // declared ahead of it and so outlive it.
        sound.cache = &cache;
        sound.mixer = &mixer;
        // An inactive level plays nothing, so without this each test would see an empty trace.
        sound.active = 1;
        // The line arrives as a view, so it is copied into a string before being kept.
        sound.trace = [this](std::string_view line) { lines.emplace_back(line); };
    }
    void frame(float scrollX = 0.0f, float scrollY = 0.0f) { ASSERT_TRUE(updateAudio(sound, world, scrollX, scrollY)); }
    // Gives null once the sound has left the mixer; the tests use that as proof of a stop.
    PlayingSound* playing(std::uint32_t id) { return data::findPlayingSound(mixer, id); }
    void effect(std::string name, float x, float y, bool positional = true, bool loop = false) {
        world.sound_queue.push_back({std::move(name), x, y, std::uint8_t(positional ? 1 : 0), std::uint8_t(loop ? 1 : 0)});
    }
};

// With no scroll the view centre is (320, 240), and each row places the sound relative to it.
TEST_F(Director, EffectsArePlacedByTheirDistanceFromTheViewCentre) {
    struct Case {
        float dx, dy;
        const char* line;  // none: not started
    };
    // Gain is full up to 320 pixels and then loses 0.004 a pixel: at 420 it is 1 - 100 * 0.004 =
    // 0.6. At 545 it would be 0.1, already too quiet to start. Pan grows by 0.0008 a pixel past
    // 320 sideways, giving 0.08 at 420.
    const Case cases[] = {
        {0, 0, "play sfx near gain 1.000 pan 0.000 once"},
        {420, 0, "play sfx near gain 0.600 pan 0.080 once"},
        {0, 420, "play sfx near gain 0.600 pan 0.000 once"},
        {0, 545, nullptr},
        {0, 600, nullptr},
        {960, 0, nullptr},
        {0, -320, "play sfx near gain 1.000 pan 0.000 once"},
    };
    for (const Case& c : cases) {
        lines.clear();
        effect("near", 320 + c.dx, 240 + c.dy);
        frame();
        if (c.line == nullptr) {
            EXPECT_TRUE(lines.empty()) << c.dx << " " << c.dy;
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{c.line}) << c.dx << " " << c.dy;
        }
        // Requests are used up even when the sound was too far away to start.
        EXPECT_TRUE(world.sound_queue.empty());
        // Nothing here plays to its end, so the sound is removed by hand to keep the cases apart.
        mixer.playing.clear();
    }
    // Panning only: the gain falls off far sooner than the pan reaches its ends.
    data::SoundTunables wide;
    wide.volumeFalloff = 0.0f;
    // 960 is 640 past the flat zone, and 640 * 0.0008 = 0.512.
    EXPECT_NEAR(placeSound(wide, 320 + 960, 240, 0, 0).pan, 0.512f, 1e-5f);
    // 1320 to the left gives exactly -0.8, and the far larger distance on the next line shows that
    // the pan stops there.
    EXPECT_NEAR(placeSound(wide, 320 - 1320, 240, 0, 0).pan, -0.8f, 1e-6f);
    EXPECT_NEAR(placeSound(wide, 320 - 5000, 240, 0, 0).pan, -0.8f, 1e-6f);
    EXPECT_EQ(placeSound(wide, 320 + 320, 240, 0, 0).pan, 0.0f);
    // The listener follows the scroll.
    EXPECT_NEAR(placeSound(data::SoundTunables{}, 1740, 240, 1000, 0).gain, 0.6f, 1e-5f);
}

TEST_F(Director, SixteenEffectsAtMostAndUnpositionedAtFullLevel) {
    // 17 requests for 16 places; the loop flag on the first lets the trace show that order is kept
    // and which one was dropped.
    for (int i = 0; i < 17; ++i) effect("shot", 0, 0, false, i == 0);
    effect("missing_shot", 0, 0, false);
    frame();
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "play sfx shot gain 1.000 pan 0.000 loop");
    EXPECT_EQ(lines[15], "play sfx shot gain 1.000 pan 0.000 once");
    EXPECT_EQ(data::countPlaying(mixer, SoundCategory::sfx), kMaxEffects);
    lines.clear();
    // The sixteen are still in the mixer, so a new request finds no place; it does not push out an
    // older sound.
    effect("shot", 320, 240);  // full gain, still dropped
    frame();
    EXPECT_TRUE(lines.empty());
}

TEST_F(Director, VoiceFadeFromTheTickItStarts) {
    // A name that cannot be found is passed over and the next one in the queue plays in the same
    // frame.
    world.voice_queue = {"missing.wav", "guard1.wav"};
    frame();
    EXPECT_EQ(lines, std::vector<std::string>{"play voice guard1.wav gain 1.000 pan 0.000 once"});
    // Kept in a local so the sound can still be looked up after the director has let go of it.
    const std::uint32_t voice = sound.voice_id;
    world.voice_fade = 1;
    world.tick = 100;
    frame();
    world.tick = 110;
    frame();
    ASSERT_NE(playing(voice), nullptr);
    // Ten ticks in: 1 - 10 * 0.06 = 0.4.
    EXPECT_NEAR(playing(voice)->gain, 0.4f, 1e-5f);
    // At 16 ticks the gain is still 0.04; at 17 it would fall below zero, and the voice is stopped
    // and the request cleared.
    world.tick = 116;
    frame();
    ASSERT_NE(playing(voice), nullptr);
    world.tick = 117;
    frame();
    EXPECT_EQ(playing(voice), nullptr);
    EXPECT_EQ(world.voice_fade, 0);
    EXPECT_EQ(lines.back(), "stop voice guard1.wav");
    // With no voice the request is dropped.
    world.voice_fade = 1;
    frame();
    EXPECT_EQ(world.voice_fade, 0);
    // Voices not allowed: the request is dropped unplayed.
    sound.voice_allowed = 0;
    lines.clear();
    world.voice_queue = {"guard2.wav"};
    frame();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(world.voice_queue.empty());
}

// When a voice starts while a line is shown, the line's page times are set again to suit the
// voice.
TEST_F(Director, AVoiceTimesTheShownDialogLine) {
    world.dialog_text_shown = 1;
    world.dialog_line.text = "Welcome to town.";
    world.dialog_box.page_count = 1;
    world.voice_queue = {"guard1.wav"};
    frame();
    EXPECT_DOUBLE_EQ(world.dialog_box.total_time, 2.0);  // 16,384 bytes
    // A single page is also the last one and gets the extra half second: 2.0 + 0.5.
    EXPECT_FLOAT_EQ(world.dialog_box.page_times[0], 2.5f);
}

TEST_F(Director, StopRequestSilencesTheMusicNinetyTicksLater) {
    // The second field is the one-shot flag, so 0 means the track loops.
    world.music_queue.push_back({"theme", 0});
    frame();
    EXPECT_EQ(lines, std::vector<std::string>{"play music theme gain 1.000 pan 0.000 loop"});
    world.tick = 500;
    world.music_fade = 1;
    // This frame fixes the start of the countdown at tick 500, so 589 is the last tick with music
    // and 590 the first without.
    frame();
    world.tick = 589;
    frame();
    EXPECT_NE(playing(sound.music_id), nullptr);
    world.tick = 590;
    frame();
    // An id of 0 stands for no music.
    EXPECT_EQ(sound.music_id, 0u);
    EXPECT_EQ(lines.back(), "stop music theme");
    EXPECT_EQ(data::countPlaying(mixer, SoundCategory::music), 0u);
}

TEST_F(Director, OneShotMusicThenResumeRestartsTheLevelMusic) {
    world.music_queue.push_back({"town", 0});
    frame();
    world.music_queue.push_back({"fanfare", 1});
    frame();
    // Starting a one-shot over a looping track notes that track's name for the later resume.
    EXPECT_EQ(sound.resume_name, "town");
    world.level_music_resume = 1;
    frame();
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "play music town gain 1.000 pan 0.000 loop",
                         "stop music town",
                         "play music fanfare gain 1.000 pan 0.000 once",
                         "stop music fanfare",
                         "play music town gain 1.000 pan 0.000 loop",
                     }));
    EXPECT_EQ(world.level_music_resume, 0);
    ASSERT_NE(playing(sound.music_id), nullptr);
    // The track starts over from its beginning and does not continue where it was cut off.
    EXPECT_EQ(playing(sound.music_id)->position, 0.0);
    // A one-shot is never remembered for resuming.
    world.music_queue.push_back({"fanfare", 1});
    world.music_queue.push_back({"missing_song", 0});
    world.music_queue.push_back({"sting", 1});
    frame();
    EXPECT_EQ(sound.resume_name, "town");
    EXPECT_EQ(sound.music_track, "sting");
}

// Ambient sound belongs to an object's engine record, and the director keeps one entry per emitter
// to avoid starting it again each frame.
TEST_F(Director, EmittersLoopOnceAndRunOutAfterThreeQuietFrames) {
    script::runtime::ScriptObject* fountain = *world.runtime->createObject("fountain", nullptr);
    world.engineRecords.push_back(std::make_unique<state::WorldObject>());
    fountain->engine = world.engineRecords.back().get();
    fountain->engine->ambient = {"water", 320.0f, 240.0f, 1};
    // Two frames but one trace line: the second frame finds the entry and starts nothing.
    frame();
    frame();
    EXPECT_EQ(lines, std::vector<std::string>{"play sfx water gain 1.000 pan 0.000 loop"});
    ASSERT_EQ(sound.emitters.size(), 1u);
    const std::uint32_t id = sound.emitters.begin()->second.id;
    // Out of hearing: two frames still looping, the third clears the loop.
    for (int i = 0; i < 2; ++i) {
        // Scrolling down by 1000 moves the listener away while the emitter stays put.
        frame(0.0f, 1000.0f);
        ASSERT_NE(playing(id), nullptr);
        EXPECT_TRUE(playing(id)->loop) << i;
    }
    frame(0.0f, 1000.0f);
    // The sound is not cut: it is silent already and plays out its current pass once the loop is
    // off.
    EXPECT_FALSE(playing(id)->loop);
    EXPECT_EQ(playing(id)->gain, 0.0f);
    // Once it has run out the entry goes; back in hearing it starts again.
    mixer.playing.clear();
    frame(0.0f, 1000.0f);
    EXPECT_TRUE(sound.emitters.empty());
    frame();
    EXPECT_EQ(lines.size(), 2u);
    // A disabled emitter is stopped.
    fountain->engine->disabled = 1;
    frame();
    EXPECT_TRUE(sound.emitters.empty());
    EXPECT_EQ(lines.back(), "stop sfx water");
    EXPECT_EQ(data::countPlaying(mixer, SoundCategory::sfx), 0u);
}

TEST_F(Director, AVideoInterruptsAndResumesTheLevelMusic) {
    sound.music_name = "town";
    world.music_queue.push_back({"town", 0});
    frame();
    // Queued but not played before the interruption, to show that waiting requests are thrown away
    // too.
    world.music_queue.push_back({"later", 0});
    interruptLevelSound(sound, &world);
    EXPECT_EQ(sound.active, 0);
    EXPECT_TRUE(world.music_queue.empty());
    EXPECT_EQ(data::countPlaying(mixer, SoundCategory::music), 0u);
    EXPECT_TRUE(sound.music_track.empty());
    // Leaves the trace empty, so that a line from the inactive frame would stand out.
    lines.clear();
    frame();  // inactive: nothing plays
    EXPECT_TRUE(lines.empty());
    world.level_name = "town";
    // True asks for the level's music to start again at once; the later call with false makes the
    // level active and silent.
    resumeLevelSound(sound, world, true);
    EXPECT_EQ(sound.active, 1);
    ASSERT_EQ(data::countPlaying(mixer, SoundCategory::music), 1u);
    EXPECT_EQ(sound.music_name, "town");
    // Without the restart the level stays silent until asked.
    interruptLevelSound(sound, &world);
    resumeLevelSound(sound, world, false);
    EXPECT_EQ(sound.active, 1);
    EXPECT_EQ(data::countPlaying(mixer, SoundCategory::music), 0u);
}

TEST(UiSounds, MenuClickThenThePendingSound) {
    // Records lookups in order, which shows both what was requested and which sound came first.
    std::vector<std::string> asked;
    data::Sound click{{100, 200}, 1, 22050};
    data::SoundCache cache{[&] {
        data::SoundSource source;
        source.findSound = [&](data::SoundArchive, std::string_view name) -> std::optional<std::uint64_t> {
            asked.emplace_back(name);
            // Four bytes, matching the two 16-bit samples of the click.
            return 4;
        };
        source.decodeSound = [&](data::SoundArchive, std::string_view) -> Result<data::Sound> { return click; };
        return source;
    }()};
    data::Mixer mixer;
    state::ScreenState screens;
    screens.menu_clicked = true;
    screens.ui_cue = "invgive";
    // With sound switched off the call leaves the pending requests in place; they are still there
    // for the third call to play.
    playPendingUiSounds({false, &cache, &mixer}, &screens);
    EXPECT_TRUE(asked.empty());
    // Having no screens is allowed, and nothing is looked up.
    playPendingUiSounds({true, &cache, &mixer}, nullptr);
    playPendingUiSounds({true, &cache, &mixer}, &screens);
    EXPECT_EQ(asked, (std::vector<std::string>{"menu1", "invgive"}));
    // Both requests are cleared once played, so the next call would not repeat them.
    EXPECT_FALSE(screens.menu_clicked);
    EXPECT_TRUE(screens.ui_cue.empty());
    EXPECT_EQ(mixer.playing.size(), 2u);
}

}  // namespace
}  // namespace halvren::world
