// The launcher from the outside: `--launcher-shot` of each tab, and the
// endings of the window's loop with what each leaves in halvren.cfg.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/start/startup.h"
#include "launcher/launcher_run.h"
#include "support/game_folder.h"
#include "support/hvp_writer.h"
#include "support/isolated_run.h"
#include "support/jpeg_fixture.h"
#include "support/temp_dir.h"

namespace halvren::app {
namespace {

using testing::TempDir;

struct Rgb {
    int r, g, b;
};

Rgb pixelAt(const std::vector<std::uint8_t>& rgba, int width, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

void expectNear(Rgb actual, Rgb expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 3) << what;
    EXPECT_NEAR(actual.g, expected.g, 3) << what;
    EXPECT_NEAR(actual.b, expected.b, 3) << what;
}

TEST(LauncherShot, EachTabWithAndWithoutAGameFolder) {
    testing::IsolatedRun isolated;
    TempDir work;
    testing::writeVardunFolder(work.file("game"));
    // A complete file, so that nothing rewrites it but Play.
    const std::string cfg = config::formatSettingsText(config::Settings{});
    isolated.appData.write("Halvren/halvren.cfg", cfg);
    isolated.options.workingFolder = work.path();

    const Rgb accent{242, 139, 25};
    const Rgb greyPlay{44, 42, 36};
    for (const char* tab : {"play", "display", "game", "advanced"}) {
        for (const bool withGame : {false, true}) {
            const std::string what = std::string(tab) + (withGame ? " with a game folder" : "");
            std::vector<std::string> args;
            if (withGame) args.push_back(work.file("game"));
            args.insert(args.end(), {"--launcher-shot", "shot.png", "--launcher-tab", tab});
            const auto run = isolated.run(args);
            ASSERT_EQ(run.exitCode, 0) << what << ": " << run.stderrText;
            int width = 0, height = 0;
            const auto rgba = testing::decodePictureRgba(work.read("shot.png"), width, height);
            ASSERT_EQ(width, 900) << what;
            ASSERT_EQ(height, 620) << what;
            if (std::string(tab) == "play") {
                // Inside the Play button: the accent only with a found folder.
                expectNear(pixelAt(rgba, width, 66, 400), withGame ? accent : greyPlay, what);
            } else {
                expectNear(pixelAt(rgba, width, 790, 590), accent, what + ": DONE");
            }
            EXPECT_EQ(isolated.appData.read("Halvren/halvren.cfg"), cfg) << what;
        }
    }
}

// Twelve packages, one with a long title: the settings and about buttons
// stay where they are without packages.
TEST(LauncherShot, ManyPackagesLeaveTheIconButtonsInPlace) {
    testing::IsolatedRun isolated;
    TempDir work;
    testing::writeVardunFolder(work.file("game"));
    isolated.appData.write("Halvren/halvren.cfg", config::formatSettingsText(config::Settings{}));
    isolated.options.workingFolder = work.path();
    auto shot = [&](const char* name, int& width, int& height) {
        const auto run = isolated.run({work.file("game"), "--launcher-shot", name, "--launcher-tab", "play"});
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        return testing::decodePictureRgba(work.read(name), width, height);
    };
    int width = 0, height = 0;
    const auto before = shot("none.png", width, height);
    for (int i = 0; i < 12; ++i) {
        const std::string title = i == 5 ? "A package with a very long title that goes on and on" : "Pack " + std::to_string(i);
        testing::writeHvpPackage(work.file("game/mods/p" + std::to_string(i) + ".hvp"),
                                 {{"halvren.mod", "title = " + title}, {"src/main.hvs", "x"}});
    }
    int manyWidth = 0, manyHeight = 0;
    const auto many = shot("many.png", manyWidth, manyHeight);
    ASSERT_EQ(manyWidth, 900);
    ASSERT_EQ(manyHeight, 620);
    ASSERT_EQ(before.size(), many.size());
    int differing = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 700; x < manyWidth; ++x) {
            const Rgb a = pixelAt(before, width, x, y), b = pixelAt(many, manyWidth, x, y);
            if (a.r != b.r || a.g != b.g || a.b != b.b) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // The chips row was drawn at all: it differs from the shot without packages.
    EXPECT_NE(before, many);
}

TEST(LauncherShot, AnUnwritablePathEndsWithAnError) {
    testing::IsolatedRun isolated;
    TempDir work;
    const auto run = isolated.run({"--launcher-shot", work.file("missing/folder/shot.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.stderrText.find("error: "), std::string::npos) << run.stderrText;
    EXPECT_FALSE(work.exists("missing/folder/shot.png"));
}

// Runs the launcher window in this process while another thread keeps
// pressing one key, until the launcher ends. The event queue is held open
// around the launcher's own start and end of video: pushing into a queue that
// is being torn down races inside SDL and could hang the run.
Result<launcher::LauncherOutcome> runPressing(SDL_Keycode key, const config::CommandLineOptions& options,
                                              const config::Settings& settings, const config::SettingsPaths& paths) {
    if (!SDL_InitSubSystem(SDL_INIT_EVENTS)) return Error::SdlInit;
    // Keys left from the case before must not end this one.
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    std::atomic<bool> stop{false};
    std::thread presser([&] {
        // A launcher that never takes the key is closed after many presses, so
        // the case fails on its ending instead of running into the timeout.
        for (int pressed = 0; !stop.load(); ++pressed) {
            SDL_Event e{};
            e.type = pressed < 10000 ? SDL_EVENT_KEY_DOWN : SDL_EVENT_QUIT;
            e.key.key = key;
            SDL_PushEvent(&e);
            SDL_Delay(5);
        }
    });
    auto outcome = launcher::runLauncher(options, settings, paths);
    stop.store(true);
    presser.join();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    return outcome;
}

TEST(LauncherRun, PlayAndCloseEndingsAndWhatTheyWrite) {
    testing::IsolatedProcess isolated;
    TempDir work;
    testing::writeVardunFolder(work.file("game"));
    config::CommandLineOptions options;
    options.gameFolder = work.file("game");
    options.launcherTab = config::LauncherTab::game;
    config::Settings start;
    start.fpsLimit = 144;

    struct Case {
        const char* name;
        SDL_Keycode key;
        bool withFolder;
        launcher::LauncherEnd end;
        bool written;
    };
    const Case cases[] = {
        {"Play with a settings folder", SDLK_RETURN, true, launcher::LauncherEnd::play, true},
        {"Play without one", SDLK_RETURN, false, launcher::LauncherEnd::play, false},
        {"closed", SDLK_ESCAPE, true, launcher::LauncherEnd::closed, false},
    };
    for (const Case& c : cases) {
        TempDir appData;
        config::SettingsPaths paths;
        if (c.withFolder) paths = config::settingsPathsFor(appData.path());
        auto outcome = runPressing(c.key, options, start, paths);
        ASSERT_TRUE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome->end, c.end) << c.name;
        config::Settings settings = start;
        const bool goesOn = takeLauncherOutcome(*outcome, settings, paths);
        EXPECT_EQ(goesOn, c.end == launcher::LauncherEnd::play) << c.name;
        // Play carries the edited copy: the command line's folder is in it.
        EXPECT_EQ(settings.gamePath.str(), goesOn ? work.file("game") : "") << c.name;
        EXPECT_EQ(settings.fpsLimit, 144u) << c.name;
        EXPECT_EQ(appData.exists("Halvren/halvren.cfg"), c.written) << c.name;
        if (c.written) {
            EXPECT_NE(appData.read("Halvren/halvren.cfg").find("game_path = " + work.file("game") + "\n"),
                      std::string::npos);
        }
    }
}

}  // namespace
}  // namespace halvren::app
