// The menus' videos and music: the Campaign row's start-up videos queued when
// the view starts with the menus (none for a shot, dropped by an input
// script or a straight start in the level), the credits videos queued once
// per visit of the credits page, and the menu track chosen by the page, kept
// while it plays and started again when it is gone. The video queue and the
// mixer are compared whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/hosts/video_host.h"
#include "app/loop/menu_music.h"
#include "app/loop/run_modes.h"
#include "app/start/shutdown.h"
#include "base/text.h"
#include "data/sound/mixer.h"
#include "data/sound/sound_cache.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "support/media_encoder.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

using world::state::MenuScreen;

class MenuVideos : public ::testing::Test {
protected:
    void SetUp() override {
        // Two silent videos told apart by their width.
        ASSERT_TRUE(testing::encodeVideo(game.file("avi/first.avi"), testing::VideoSpec{64, 48, 15, 0.4, false}));
        ASSERT_TRUE(testing::encodeVideo(game.file("avi/second.avi"), testing::VideoSpec{32, 24, 15, 0.4, false}));
        ASSERT_TRUE(gfx.ok()) << gfx.error();
        app.renderer = gfx.handOver();  // releaseApp destroys it
        app.startPath = game.path();
        app.audio.on = true;
        data::SoundSource source;
        source.findSound = [this](data::SoundArchive archive, std::string_view name) -> std::optional<std::uint64_t> {
            if (archive != data::SoundArchive::voice) return std::nullopt;
            for (const std::string& track : tracks)
                if (text::equalsNoCase(name, track + ".mp3")) return 4096;
            return std::nullopt;
        };
        source.decodeSound = [](data::SoundArchive, std::string_view) -> Result<data::Sound> {
            return data::Sound{std::vector<std::int16_t>(2205, 100), 1, 22050};
        };
        app.audio.cache = std::make_unique<data::SoundCache>(std::move(source));
        app.screenState.emplace();
        install();
    }
    void TearDown() override {
        releaseApp(app);
        rules::resetRules();
    }
    void install() {
        rules::Rules record = rules::builtinRules();
        record.slots[static_cast<std::size_t>(rules::RuleSlot::Campaign)] = {&campaign, 1};
        ASSERT_TRUE(rules::installRules(record));
    }
    void dropVideos() {
        data::VideoHost host = videoHostOf(app);
        data::finishVideo(app.video, host, true);
    }
    void openMenu(MenuScreen page) {
        app.screenState->menu_open = 1;
        app.screenState->menu_screen = page;
    }
    // The queue's names, the playing video's width first (0 for none).
    std::vector<std::string> videos() const {
        std::vector<std::string> out = {app.video.player ? std::to_string(app.video.player->width) : "0"};
        for (const data::VideoQueueEntry& entry : app.video.queue) out.push_back(entry.name);
        return out;
    }
    // The mixer's sounds as "track category loop gain pan", by the sound each plays.
    std::vector<std::string> mixed() {
        std::vector<std::string> out;
        for (const data::PlayingSound& p : app.audio.mixer.playing) {
            std::string name = "?";
            for (const std::string& track : tracks)
                if (p.sound == app.audio.cache->getSound(data::SoundArchive::voice, track, ".mp3")) name = track;
            out.push_back(name + " " + std::to_string(static_cast<int>(p.category)) + " " + (p.loop ? "loop" : "once") +
                          " " + std::to_string(p.gain) + " " + std::to_string(p.pan));
        }
        return out;
    }

    std::vector<std::string> tracks = {"menu", "credits", "harbour", "finale"};
    testing::TempDir game;
    testing::SoftwareRenderer gfx;
    rules::CampaignRow campaign;
    App app;
};

TEST_F(MenuVideos, TheStartUpVideosPlayOverTheMenusButNotForAShotOrAScript) {
    campaign.startup = "first.avi, second.avi";
    config::CommandLineOptions options;
    options.play = true;
    queueStartupVideos(app, options);
    EXPECT_EQ(videos(), (std::vector<std::string>{"64", "second.avi"}));
    // An input script, or a deadline, drops them all.
    config::CommandLineOptions scripted = options;
    scripted.inputScript = "q";
    skipVideosForScript(app, scripted);
    EXPECT_EQ(videos(), std::vector<std::string>{"0"});

    queueStartupVideos(app, options);
    config::CommandLineOptions timed = options;
    timed.quitAfterSeconds = 5;
    skipVideosForScript(app, timed);
    EXPECT_EQ(videos(), std::vector<std::string>{"0"});
    skipVideosForScript(app, options);  // neither: nothing to drop
    queueStartupVideos(app, options);
    skipVideosForScript(app, options);
    EXPECT_EQ(videos(), (std::vector<std::string>{"64", "second.avi"}));
    dropVideos();

    config::CommandLineOptions shot = options;
    shot.shotPath = "shot.png";
    queueStartupVideos(app, shot);
    EXPECT_EQ(videos(), std::vector<std::string>{"0"});
    app.screenState.reset();  // no menus: no videos
    queueStartupVideos(app, options);
    EXPECT_EQ(videos(), std::vector<std::string>{"0"});
}

// --play with --level and --archive starts in the level: the menu closed and
// the videos gone; with one of them missing the menu and the videos stay.
TEST_F(MenuVideos, AStraightStartInTheLevelClosesTheMenuAndDropsTheVideos) {
    campaign.startup = "first.avi second.avi";
    struct Case {
        bool play, level;
        std::string archive;
        bool straight;
    };
    const Case cases[] = {
        {true, true, "sample/sprite.dat", true},
        {false, true, "sample/sprite.dat", false},
        {true, false, "sample/sprite.dat", false},
        {true, true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play * 4 + c.level * 2 + !c.archive.empty());
        config::CommandLineOptions options;
        options.play = c.play;
        options.level = c.level;
        options.archive = c.archive;
        openMenu(MenuScreen::main);
        queueStartupVideos(app, options);
        startInTheLevel(app, options);
        EXPECT_EQ(app.screenState->menu_open, c.straight ? 0 : 1);
        const std::vector<std::string> want =
            c.straight ? std::vector<std::string>{"0"} : std::vector<std::string>{"64", "second.avi"};
        EXPECT_EQ(videos(), want);
        dropVideos();
    }
}

// The track by page: the menu music on the menu pages before a game runs,
// none on them over a loaded level, the credits music on the credits page,
// none off the menus or while a video plays; the row's names replace the
// built-in ones.
TEST_F(MenuVideos, TheTrackFollowsThePage) {
    struct Case {
        bool open;
        MenuScreen page;
        bool levelLoaded;
        std::string menuMusic, creditsMusic;
        std::vector<std::string> mixed;
    };
    const std::string loop = " 1 loop 1.000000 0.000000";
    const Case cases[] = {
        {true, MenuScreen::main, false, "", "", {"menu" + loop}},
        {true, MenuScreen::sound, false, "", "", {"menu" + loop}},
        {true, MenuScreen::ingame, true, "", "", {}},
        {true, MenuScreen::credits, true, "", "", {"credits" + loop}},
        {true, MenuScreen::credits, false, "", "", {"credits" + loop}},
        {false, MenuScreen::main, false, "", "", {}},
        {true, MenuScreen::load, false, "harbour", "finale", {"harbour" + loop}},
        {true, MenuScreen::credits, false, "harbour", "finale", {"finale" + loop}},
        {true, MenuScreen::main, false, "nowhere", "", {}},  // a track that is missing plays nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.page)) + " " + c.menuMusic);
        campaign.menuMusic = c.menuMusic;
        campaign.creditsMusic = c.creditsMusic;
        app.screenState->menu_open = c.open ? 1 : 0;
        app.screenState->menu_screen = c.page;
        app.gameView.view_loaded = c.levelLoaded;
        keepMenuMusic(app);
        EXPECT_EQ(mixed(), c.mixed);
        EXPECT_EQ(app.menuMusic.playing, !c.mixed.empty());
    }
}

TEST_F(MenuVideos, TheTrackIsKeptWhilePlayingAndStartedAgainWhenGone) {
    openMenu(MenuScreen::main);
    keepMenuMusic(app);
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    const std::uint32_t first = app.audio.mixer.playing[0].id;
    app.audio.mixer.playing[0].position = 500.0;
    openMenu(MenuScreen::options);  // another page, the same track
    keepMenuMusic(app);
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    EXPECT_EQ(app.audio.mixer.playing[0].id, first);
    EXPECT_EQ(app.audio.mixer.playing[0].position, 500.0);
    // The case of the name does not matter.
    campaign.menuMusic = "MENU";
    keepMenuMusic(app);
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    EXPECT_EQ(app.audio.mixer.playing[0].id, first);
    // Its sound gone from the mixer, the track starts again.
    app.audio.mixer.playing.clear();
    keepMenuMusic(app);
    ASSERT_EQ(app.audio.mixer.playing.size(), 1u);
    EXPECT_NE(app.audio.mixer.playing[0].id, first);
    EXPECT_EQ(app.audio.mixer.playing[0].position, 0.0);
}

// The credits videos are queued on the first frame of a visit only; the
// music waits while they play. Leaving the page and coming back queues them
// again.
TEST_F(MenuVideos, TheCreditsVideosOncePerVisit) {
    campaign.creditsVideo = "second.avi first.avi";
    openMenu(MenuScreen::credits);
    keepMenuMusic(app);
    EXPECT_EQ(videos(), (std::vector<std::string>{"32", "first.avi"}));
    EXPECT_EQ(mixed(), std::vector<std::string>{});
    data::VideoHost host = videoHostOf(app);
    data::finishVideo(app.video, host, false);  // the first ends; the second plays
    keepMenuMusic(app);
    EXPECT_EQ(videos(), std::vector<std::string>{"64"});
    data::finishVideo(app.video, host, false);
    keepMenuMusic(app);
    EXPECT_EQ(videos(), std::vector<std::string>{"0"});
    EXPECT_EQ(mixed(), std::vector<std::string>{"credits 1 loop 1.000000 0.000000"});

    openMenu(MenuScreen::options);
    keepMenuMusic(app);
    EXPECT_EQ(videos(), std::vector<std::string>{"0"});
    openMenu(MenuScreen::credits);
    keepMenuMusic(app);
    EXPECT_EQ(videos(), (std::vector<std::string>{"32", "first.avi"}));
    EXPECT_EQ(mixed(), std::vector<std::string>{});
}

}  // namespace
}  // namespace halvren::app
