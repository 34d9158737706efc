/*
 * Checks the input script from its text to its effects. The first tests cover splitting a command
 * into letter and argument, reading points and loading the text from a value or a file. The next
 * ones call the feeder once per frame on an App without a window and look at how many frames a
 * script holds and what it changes in the App. The last group opens a hidden SDL window, feeds one
 * frame and reads back the events the script put in SDL's queue, so there SDL must be started and
 * its queue emptied before a script is fed.
 */
#include "app/input/input_script.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/app.h"
#include "app/loop/run_loop.h"
#include "base/log.h"
#include "support/isolated_run.h"
#include "support/temp_dir.h"
#include "world/interact/click_support.h"

namespace halvren::app {
namespace {

TEST(InputScript, CommandsAndPoints) {
    struct Case {
        std::string_view raw;
        char letter;
        std::string_view argument;
    };
    // Spaces around the command and its argument are dropped, but a newline is not: it becomes the
    // letter itself and "w 3" its argument. No space is needed after the letter, so "kshow walk"
    // is k with "show walk".
    for (const Case& c : {Case{"w 10", 'w', "10"}, Case{"  c  320,240  ", 'c', "320,240"}, Case{"q", 'q', ""},
                          Case{"\nw 3", '\n', "w 3"}, Case{"kshow walk", 'k', "show walk"}}) {
        auto command = parseInputCommand(c.raw);
        ASSERT_TRUE(command.has_value()) << c.raw;
        EXPECT_EQ(command->letter, c.letter);
        EXPECT_EQ(command->argument, c.argument);
    }
    EXPECT_FALSE(parseInputCommand("   ").has_value());
    EXPECT_FALSE(parseInputCommand("").has_value());

    struct Point {
        std::string_view arg;
        float x, y;
    };
    // Each coordinate is read on its own, and one that is missing or not a number becomes 0
    // without spoiling the other: "a,7" still gives y = 7.
    for (const Point& p : {Point{"320,240", 320, 240}, Point{"320", 320, 0}, Point{"a,7", 0, 7}, Point{"5,b", 5, 0},
                           Point{" 12 , 34 ", 12, 34}, Point{"", 0, 0}}) {
        ScriptPoint point = parseScriptPoint(p.arg);
        EXPECT_EQ(point.x, p.x) << p.arg;
        EXPECT_EQ(point.y, p.y) << p.arg;
    }
}

TEST(InputScript, ScriptTextFromTheValueOrAFile) {
    testing::TempDir dir;
    // Text given directly comes back with its outer spaces. Text from a file loses the blanks and
    // line ends around it, while the newline between its commands stays.
    EXPECT_EQ(*readInputScriptText(" w 1;q "), " w 1;q ");
    dir.write("script.txt", "\r\n  w 2;\nq\n\r\n ");
    EXPECT_EQ(*readInputScriptText("@" + dir.file("script.txt")), "w 2;\nq");

    // The limit is exclusive: 1048576 bytes are refused and one byte less is accepted. The
    // accepted file holds only spaces, so trimming leaves an empty script.
    dir.write("big.txt", std::string(1024 * 1024, 'w'));
    auto big = readInputScriptText("@" + dir.file("big.txt"));
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error(), Error::StreamTooLong);
    dir.write("almost.txt", std::string(1024 * 1024 - 1, ' '));
    EXPECT_EQ(*readInputScriptText("@" + dir.file("almost.txt")), "");

    auto missing = readInputScriptText("@" + dir.file("none.txt"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), Error::FileNotFound);
}

// Feeds the script frame by frame; the frame count until it ends.
int framesUntilEnd(App& app, const std::string& text) {
    InputScript script;
    script.text = text;
    script.active = true;
    // The bound turns a script that never ends into -1 instead of a hang. It must stay above the
    // longest count expected below, 1802.
    for (int frame = 1; frame <= 5000; ++frame) {
        if (feedInputScript(app, script) == ScriptProgress::ended) return frame;
    }
    return -1;
}

TEST(InputScript, WaitsAndTheEnd) {
    App app;
    struct Case {
        const char* script;
        int frames;
    };
    // The call that reports the end counts too, so an empty script takes 1 frame and "w n" takes n
    // + 2: "w 10" gives 12. In "w 2; q; w 50" the wait gives 2 + 2 = 4 and q ends the script in
    // that same frame, before the second wait. "wx" has no number and lasts as long as "w 1". "\nw
    // 5" does not wait, as its letter is the newline.
    for (const Case& c : {Case{"w 10", 12}, Case{"w 0", 2}, Case{"wx", 3}, Case{"", 1}, Case{"q; w 50", 1},
                          Case{"w 2; q; w 50", 4}, Case{";; ;", 1}, Case{"W", 1802}, Case{"k perf", 3},
                          Case{"\nw 5", 1}, Case{"z 5; m 1,1; u 1,1; O", 1}, Case{"s a.png", 2}}) {
        EXPECT_EQ(framesUntilEnd(app, c.script), c.frames) << c.script;
    }
}

// "W" holds the script while the World runs a scriptlet and lets it go the
// frame after the run ends.
TEST(InputScript, SceneWaitFollowsTheRunningScriptlet) {
    App app;
    app.gameView.world = std::make_unique<world::state::World>();
    app.gameView.view_loaded = true;
    app.gameView.world->scriptlet_run.running = 1;
    InputScript script;
    script.text = "W";
    script.active = true;
    // 3000 frames are more than the 1802 after which "W" gives up with no World, so it is the
    // running scriptlet that holds the script here.
    for (int frame = 0; frame < 3000; ++frame) ASSERT_EQ(feedInputScript(app, script), ScriptProgress::running) << frame;
    app.gameView.world->scriptlet_run.running = 0;
    EXPECT_EQ(feedInputScript(app, script), ScriptProgress::ended);
    app.gameView.world.reset();
    app.gameView.view_loaded = false;
}

// "R" holds the script until the post-battle hero card shows, then closes
// it as its Close button does (its sound queued) and lets the script go.
TEST(InputScript, TheHeroCardWaitClosesTheCardOnceItShows) {
    App app;
    app.gameView.world = std::make_unique<world::state::World>();
    app.gameView.view_loaded = true;
    world::state::HeroCard& card = app.playView.game_ui.hero_card;
    InputScript script;
    script.text = "R";
    script.active = true;
    for (int frame = 0; frame < 3000; ++frame) ASSERT_EQ(feedInputScript(app, script), ScriptProgress::running) << frame;
    EXPECT_EQ(card.closed, 0);
    EXPECT_TRUE(app.gameView.world->sound_queue.empty());
    card.open = 1;
    // One feed both closes the card and ends the script; no further frame passes between them.
    EXPECT_EQ(feedInputScript(app, script), ScriptProgress::ended);
    EXPECT_EQ(card.open, 0);
    EXPECT_EQ(card.closed, 1);
    ASSERT_EQ(app.gameView.world->sound_queue.size(), 1u);
    EXPECT_EQ(app.gameView.world->sound_queue[0].name, world::uiSoundName(world::UiSound::give));
    app.gameView.world.reset();
    app.gameView.view_loaded = false;
}

TEST(InputScript, ShotsRecordingAndConsole) {
    testing::TempDir dir;
    App app;
    InputScript script;
    // s and S each end their frame, so the first two feeds handle one command each. The third runs
    // o and then k, whose wait takes the fourth. The fifth runs O, which clears the folder, and
    // reaches the end.
    script.text = "s one.png; S two.png; o " + dir.file("rec/a") + "; k perf; O";
    ASSERT_EQ(feedInputScript(app, script), ScriptProgress::running);
    EXPECT_EQ(script.shotPath, "one.png");
    ASSERT_EQ(feedInputScript(app, script), ScriptProgress::running);
    EXPECT_EQ(app.windowShotPath, "two.png");
    ASSERT_EQ(feedInputScript(app, script), ScriptProgress::running);
    EXPECT_TRUE(dir.exists("rec/a"));
    EXPECT_EQ(app.recordFolder, dir.file("rec/a"));
    EXPECT_TRUE(app.screens.perfOverlay);
    EXPECT_EQ(app.console.history.back(), "perf");
    EXPECT_EQ(feedInputScript(app, script), ScriptProgress::running);  // the wait frame of k
    EXPECT_EQ(feedInputScript(app, script), ScriptProgress::ended);
    EXPECT_FALSE(app.recordFolder.has_value());

    LogCapture log;
    // A plain file where a parent folder is needed makes creating "sub" fail.
    dir.write("file", "x");
    InputScript blocked;
    blocked.text = "o " + dir.file("file") + "/sub";
    EXPECT_EQ(feedInputScript(app, blocked), ScriptProgress::ended);
    EXPECT_TRUE(log.contains("warning: record " + dir.file("file") + "/sub: "));
    EXPECT_EQ(app.recordFolder, dir.file("file") + "/sub");  // recording starts anyway
    EXPECT_EQ(app.recordFrameNumber, 0u);
}

class InputEvents : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SDL_Init(SDL_INIT_VIDEO)) << SDL_GetError();
        ASSERT_TRUE(SDL_CreateWindowAndRenderer("test", 1280, 960, SDL_WINDOW_HIDDEN, &app.window, &app.renderer));
        // The window is twice the logical size, so integer scaling gives a factor of 2 and a
        // logical point differs from its window point.
        SDL_SetRenderLogicalPresentation(app.renderer, 640, 480, SDL_LOGICAL_PRESENTATION_INTEGER_SCALE);
        drain();
    }
    void TearDown() override {
        // gtest calls TearDown even after a failed assertion in SetUp, so either pointer may still
        // be null. The renderer goes before its window, and both before SDL_Quit.
        if (app.renderer) SDL_DestroyRenderer(app.renderer);
        if (app.window) SDL_DestroyWindow(app.window);
        SDL_Quit();
    }
    std::vector<SDL_Event> drain() {
        std::vector<SDL_Event> events;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // Other events, such as those of the window, are taken off the queue but not returned,
            // so the tests can count exactly.
            if (event.type == SDL_EVENT_KEY_DOWN || event.type == SDL_EVENT_KEY_UP ||
                event.type == SDL_EVENT_MOUSE_MOTION || event.type == SDL_EVENT_MOUSE_BUTTON_DOWN ||
                event.type == SDL_EVENT_MOUSE_BUTTON_UP || event.type == SDL_EVENT_MOUSE_WHEEL) {
                events.push_back(event);
            }
        }
        return events;
    }
    // Feeds a single frame of a new script, so whatever follows a wait in the text would not be
    // seen.
    std::vector<SDL_Event> feed(const std::string& text) {
        InputScript script;
        script.text = text;
        script.active = true;
        feedInputScript(app, script);
        return drain();
    }
    testing::IsolatedProcess isolated;  // headless drivers
    App app;
};

TEST_F(InputEvents, ClickAtALogicalPoint) {
    std::vector<SDL_Event> events = feed("c 320,240");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, SDL_EVENT_MOUSE_MOTION);
    // Logical (320, 240) of a 640 × 480 presentation in a 1280 × 960 window.
    EXPECT_FLOAT_EQ(events[0].motion.x, 640.0f);
    EXPECT_FLOAT_EQ(events[0].motion.y, 480.0f);
    EXPECT_EQ(events[1].type, SDL_EVENT_MOUSE_BUTTON_DOWN);
    EXPECT_EQ(events[1].button.button, SDL_BUTTON_LEFT);
    EXPECT_EQ(events[1].button.clicks, 1);
    EXPECT_TRUE(events[1].button.down);
    EXPECT_EQ(events[2].type, SDL_EVENT_MOUSE_BUTTON_UP);
    EXPECT_EQ(events[2].button.clicks, 1);
    EXPECT_FALSE(events[2].button.down);

    events = feed("r 320");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FLOAT_EQ(events[0].motion.y, 0.0f);
    EXPECT_EQ(events[1].button.button, SDL_BUTTON_RIGHT);
}

TEST_F(InputEvents, DoubleClickDownUpWheelAndKeys) {
    // One motion, then two down and up pairs; the second pair carries a click count of 2.
    std::vector<SDL_Event> events = feed("b 10,10");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[3].type, SDL_EVENT_MOUSE_BUTTON_DOWN);
    EXPECT_EQ(events[3].button.clicks, 2);
    EXPECT_EQ(events[4].button.clicks, 2);

    events = feed("d 1,2; ");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, SDL_EVENT_MOUSE_BUTTON_DOWN);
    events = feed("u 1,2");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].type, SDL_EVENT_MOUSE_BUTTON_UP);
    EXPECT_EQ(events[1].button.clicks, 0);

    events = feed("v up");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].wheel.y, -1.0f);
    events = feed("v 2");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].wheel.y, 2.0f);

    events = feed("p Escape");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, SDL_EVENT_KEY_DOWN);
    EXPECT_EQ(events[0].key.key, SDLK_ESCAPE);
    EXPECT_TRUE(events[0].key.down);
    EXPECT_EQ(events[1].type, SDL_EVENT_KEY_UP);
    EXPECT_FALSE(events[1].key.down);

    events = feed("p " + std::string(32, 'A'));  // too long: the empty name
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].key.key, SDLK_UNKNOWN);
}

// SDL's text input follows the save-name entry of the menu pages, and is
// left alone while the console is open or no menu state exists.
TEST_F(InputEvents, TextInputIsOnExactlyWhileASaveNameIsTyped) {
    SDL_StopTextInput(app.window);
    keepTextInputInStep(app, app.window);  // no menu state: untouched
    EXPECT_FALSE(SDL_TextInputActive(app.window));
    app.screenState.emplace();
    struct Step {
        std::uint8_t menuOpen, typing;
        bool console;
        bool active;
    };
    // The rows build on each other, since text input keeps its state between them. The fourth row
    // switches it off, so the fifth can show that an open console keeps it from being started; the
    // sixth starts it again once the console is closed.
    const Step steps[] = {
        {1, 0, false, false}, {1, 1, false, true},  {1, 1, false, true},  // started once, kept
        {0, 1, false, false},                                               // typing without the menu
        {1, 1, true, false},                                                // the console's own
        {1, 1, false, true},  {1, 0, false, false},
    };
    for (const Step& step : steps) {
        app.screenState->menu_open = step.menuOpen;
        app.screenState->typing = step.typing;
        app.console.open = step.console;
        keepTextInputInStep(app, app.window);
        EXPECT_EQ(SDL_TextInputActive(app.window), step.active)
            << int(step.menuOpen) << " " << int(step.typing) << " " << step.console;
    }
    app.console.open = false;
}

}  // namespace
}  // namespace halvren::app
