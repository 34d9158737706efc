// The event routing on a headless App with synthetic SDL events: the
// console's toggle and keys, the window keys and the settings rewrite, text,
// the wheel, the play keys, Escape, and the pointer's presses and releases.
#include "app/input/event_routing.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/config/command_line.h"
#include "app/loop/run_loop.h"
#include "app/start/shutdown.h"
#include "base/fs.h"
#include "battle/state/battle_state.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "support/software_renderer.h"
#include "support/temp_dir.h"
#include "world/state/world.h"

namespace halvren::app {
namespace {

// Sends hand-built SDL events through handleEvent to an App with no running loop and checks what
// they changed in the App, its World and its battle. The small senders all go through send, which
// passes the same LoopContext each time, so what a button press records there is still present
// when the release arrives. A test that needs a level calls level first, then actor or battle on
// the World it returns, and sets panel, menu and phase fields directly instead of loading
// anything. Later steps of a test build on the state left by earlier ones, so their order matters.
class EventRouting : public testing::SoftwareRendererTest {
protected:
    // context keeps a pointer to options, so a test can change options later and the next event
    // sees it. app.renderer needs the base SetUp to have run.
    void SetUp() override {
        SoftwareRendererTest::SetUp();
        app.renderer = renderer_;
        context.options = &options;
    }
    void TearDown() override {
        releaseApp(app);
        SoftwareRendererTest::TearDown();
    }
    // A routing error fails the test but does not stop it; the caller then gets a default result.
    // The quit flag is returned unchecked, because the Escape tests expect both answers.
    EventResult send(SDL_Event event) {
        auto routed = handleEvent(app, context, event);
        EXPECT_TRUE(routed);
        return routed ? *routed : EventResult{};
    }
    // Sends the key-down alone, with no key-up after it. A held key is imitated by setting repeat
    // to true.
    EventResult key(SDL_Keycode code, SDL_Keymod mods = SDL_KMOD_NONE, bool repeat = false) {
        SDL_Event event{};
        event.type = SDL_EVENT_KEY_DOWN;
        event.key.key = code;
        event.key.mod = mods;
        event.key.down = true;
        event.key.repeat = repeat;
        return send(event);
    }
    // The event borrows typed, so the string has to live until send returns; a temporary's c_str()
    // does, as it lasts to the end of the calling statement.
    void text(const char* typed) {
        SDL_Event event{};
        event.type = SDL_EVENT_TEXT_INPUT;
        event.text.text = typed;
        send(event);
    }
    void wheel(float dy) {
        SDL_Event event{};
        event.type = SDL_EVENT_MOUSE_WHEEL;
        event.wheel.y = dy;
        send(event);
    }
    // SDL reports position and movement separately, and nothing here ties them together: a test
    // that drags must pass dx and dy that fit the change in x and y.
    void move(float x, float y, float dx = 0, float dy = 0) {
        SDL_Event event{};
        event.type = SDL_EVENT_MOUSE_MOTION;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = dx;
        event.motion.yrel = dy;
        send(event);
    }
    EventResult button(bool down, std::uint8_t which, float x, float y, std::uint8_t clicks = 1) {
        SDL_Event event{};
        event.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
        event.button.button = which;
        event.button.down = down;
        event.button.clicks = clicks;
        event.button.x = x;
        event.button.y = y;
        return send(event);
    }
    // A hand-made World standing in for a shown level of a 2,000 × 1,000 background.
    world::state::World& level() {
        // A second call destroys the first World with its actors and battle, so references from
        // before it must not be used.
        app.gameView.world = std::make_unique<world::state::World>();
        app.gameView.view_loaded = true;
        app.gameView.backgroundWidth = 2000;
        app.gameView.backgroundHeight = 1000;
        return *app.gameView.world;
    }
    // The World owns the engine record and made->engine is a plain pointer to it; the unique_ptr
    // keeps the record in place when engineRecords grows. The hero flag is not set here, so a test
    // that needs a hero sets it.
    script::runtime::ScriptObject& actor(world::state::World& world, std::string_view name) {
        script::runtime::ScriptObject* made = *world.runtime->createObject(name, nullptr);
        world.engineRecords.push_back(std::make_unique<world::state::WorldObject>());
        made->engine = world.engineRecords.back().get();
        made->engine->kind = world::state::ObjectKind::actor;
        return *made;
    }
    // Starts in the player phase, because the counter phase swallows battle keys. A test that
    // needs fighters adds them itself.
    battle::state::BattleState& battle(world::state::World& world) {
        world.inBattle = true;
        world.battle = std::make_unique<battle::state::BattleState>();
        world.battle->phase = battle::state::BattlePhase::player;
        return *world.battle;
    }

    App app;
    LoopContext context;
    config::CommandLineOptions options;
};

TEST_F(EventRouting, TheConsoleToggleIsRefusedOnlyInPlayWithoutConsoleDevOrCommands) {
    struct Case {
        const char* what;
        bool play, setting, dev;
        std::uint64_t commands;
        bool opens;
    };
    // Refusal takes play mode with all three permissions off, which is the second row; the last
    // three rows switch on one permission each. The setting goes into app, the other two into
    // options.
    const Case cases[] = {
        {"outside play mode", false, false, false, 0, true},
        {"play mode", true, false, false, 0, false},
        {"play mode, console = 1", true, true, false, 0, true},
        {"play mode, --dev", true, false, true, 0, true},
        {"play mode, a --console command", true, false, false, 1, true},
    };
    for (const Case& c : cases) {
        for (SDL_Keycode toggle : {SDLK_F2, SDLK_GRAVE}) {
            SCOPED_TRACE(c.what);
            app.playMode = c.play;
            app.settings.console = c.setting;
            options.dev = c.dev;
            options.consoleCount = c.commands;
            app.console.open = false;
            key(toggle);
            EXPECT_EQ(app.console.open, c.opens);
            if (c.opens) {
                key(toggle);
                EXPECT_FALSE(app.console.open);
            }
        }
    }
}

TEST_F(EventRouting, TheGreetingIsPrintedOncePerEmptyScrollback) {
    key(SDLK_F2);
    ASSERT_EQ(app.console.scrollback.size(), 1u);
    EXPECT_EQ(app.console.scrollback[0], "Halvren console - type help");
    key(SDLK_F2);
    key(SDLK_F2);
    EXPECT_EQ(app.console.scrollback.size(), 1u);
    // Three toggles have left the console open. The next F2 closes it and the one after opens it
    // on an empty scrollback, which brings the greeting back.
    app.console.scrollback.clear();
    key(SDLK_F2);
    key(SDLK_F2);
    EXPECT_EQ(app.console.scrollback.size(), 1u);
}

TEST_F(EventRouting, TheOpenConsoleTakesTheWindowKeysAndEscapeClosesIt) {
    app.console.open = true;
    const config::ScalingMode scaling = app.settings.scaling;
    key(SDLK_F10);
    key(SDLK_F11);
    EXPECT_EQ(app.settings.scaling, scaling);
    EXPECT_FALSE(app.settings.fullscreen);
    EXPECT_TRUE(app.screens.status.text.empty());
    // With the console closed this Escape would ask to quit, as play mode is off; here it is used
    // up by closing.
    EXPECT_FALSE(key(SDLK_ESCAPE).quit);
    EXPECT_FALSE(app.console.open);
}

TEST_F(EventRouting, TheConsoleLineHistoryAndScrollback) {
    app.console.open = true;
    const std::string longEntry(200, 'h');
    app.console.history = {"first", longEntry};
    // 2 is one past the newest entry, the place for a fresh line. Up goes to entry 1, cut from 200
    // to the 160 bytes a line may have, then to entry 0; two Downs come back to 2.
    app.console.historyCursor = 2;
    key(SDLK_UP);
    EXPECT_EQ(app.console.input, std::string(160, 'h'));
    key(SDLK_UP);
    EXPECT_EQ(app.console.input, "first");
    key(SDLK_UP);  // the oldest stays
    EXPECT_EQ(app.console.input, "first");
    key(SDLK_DOWN);
    key(SDLK_DOWN);
    EXPECT_EQ(app.console.input, "");  // past the newest: empty
    key(SDLK_BACKSPACE);
    EXPECT_EQ(app.console.input, "");
    // A page moves 20 lines and Shift with an arrow 1, so the offset goes from 20 to 21. Two pages
    // down give 1, then stop at 0. Home goes to 50, the number of lines.
    app.console.scrollback.assign(50, "line");
    key(SDLK_PAGEUP);
    EXPECT_EQ(app.console.scrollOffset, 20u);
    key(SDLK_UP, SDL_KMOD_LSHIFT);
    EXPECT_EQ(app.console.scrollOffset, 21u);
    key(SDLK_PAGEDOWN);
    key(SDLK_PAGEDOWN);
    EXPECT_EQ(app.console.scrollOffset, 0u);
    key(SDLK_DOWN, SDL_KMOD_RSHIFT);
    EXPECT_EQ(app.console.scrollOffset, 0u);
    key(SDLK_HOME);
    EXPECT_EQ(app.console.scrollOffset, 50u);
    key(SDLK_END);
    EXPECT_EQ(app.console.scrollOffset, 0u);
    // Typed text: printable bytes but the grave accent, up to 160 bytes; Return runs the line.
    text("a`b\tc");
    EXPECT_EQ(app.console.input, "abc");
    // Three bytes are already there, so 157 of the 200 fit.
    text(std::string(200, 'x').c_str());
    EXPECT_EQ(app.console.input.size(), 160u);
    // Return clears the line, adds it to the history and runs it; the overlay flag shows that the
    // command took effect.
    app.console.input = "perf";
    key(SDLK_RETURN);
    EXPECT_TRUE(app.console.input.empty());
    EXPECT_EQ(app.console.history.back(), "perf");
    EXPECT_TRUE(app.screens.perfOverlay);
    // An empty line is not run: no echo, no history cursor moved.
    const std::size_t lines = app.console.scrollback.size();
    app.console.historyCursor = 0;
    key(SDLK_RETURN);
    key(SDLK_KP_ENTER);
    EXPECT_EQ(app.console.scrollback.size(), lines);
    EXPECT_EQ(app.console.historyCursor, 0u);
}

TEST_F(EventRouting, SixScalingKeysComeBackWithTheirTextsAndRewriteTheSettings) {
    testing::TempDir dir;
    // Scaling and fullscreen changes write the settings file, so the paths are pointed at a
    // temporary folder before the first key.
    app.settingsPaths.folder = dir.path();
    app.settingsPaths.file = dir.file("halvren.cfg");
    const char* texts[] = {"Scaling: fill, sharp", "Scaling: fill, smooth", "Scaling: stretch, no borders",
                           "Scaling: adaptive, the world fills the window", "Scaling: 4:3 over a blurred copy",
                           "Scaling: integer"};
    // Runs in step with texts, one pair per press. The cycle starts at integer, which is why sharp
    // comes first and integer returns with the sixth press.
    const char* words[] = {"sharp", "smooth", "stretch", "adaptive", "stretch-blur", "integer"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(texts[i]);
        // Time is read before the key and again after it, so the two-second deadline is bracketed
        // and a slow run cannot fail the check.
        const std::uint64_t before = SDL_GetTicks();
        key(SDLK_F10);
        EXPECT_EQ(app.screens.status.text, texts[i]);
        EXPECT_GE(app.screens.status.until, before + 2000);
        EXPECT_LE(app.screens.status.until, SDL_GetTicks() + 2000);
        auto written = fs::readFile(dir.file("halvren.cfg"));
        ASSERT_TRUE(written);
        EXPECT_NE(written->find(std::string("scaling = ") + words[i]), std::string::npos);
    }
    EXPECT_EQ(app.settings.scaling, config::ScalingMode::integer);
    // A mode past the table counts modulo 8: 7 becomes 2.
    app.settings.scaling = static_cast<config::ScalingMode>(7);
    key(SDLK_F10);
    EXPECT_EQ(app.settings.scaling, config::ScalingMode::smooth);
    // The fullscreen keys flip the setting and rewrite it too.
    key(SDLK_RETURN, SDL_KMOD_LALT);
    EXPECT_TRUE(app.settings.fullscreen);
    key(SDLK_F, SDL_Keymod(SDL_KMOD_LGUI | SDL_KMOD_LCTRL));
    EXPECT_FALSE(app.settings.fullscreen);
    key(SDLK_F11);
    EXPECT_TRUE(app.settings.fullscreen);
    EXPECT_NE(fs::readFile(dir.file("halvren.cfg"))->find("fullscreen = 1"), std::string::npos);
}

TEST_F(EventRouting, ASaveNameStopsAtFifteenBytes) {
    app.screenState.emplace();
    app.screenState->menu_open = 1;
    app.screenState->menu_screen = world::state::MenuScreen::save;
    app.screenState->typing = 1;
    // The control byte is dropped and the trailing space kept, which makes 10 bytes. Of the next
    // ten letters five still fit.
    text("My game 1 \x01");
    EXPECT_EQ(app.screenState->save_name, "My game 1 ");
    text("abcdefghij");
    EXPECT_EQ(app.screenState->save_name, "My game 1 abcde");
    key(SDLK_BACKSPACE);
    EXPECT_EQ(app.screenState->save_name, "My game 1 abcd");
    // Without typing the text goes to nothing (the console is closed).
    app.screenState->typing = 0;
    text("z");
    EXPECT_EQ(app.screenState->save_name, "My game 1 abcd");
}

TEST_F(EventRouting, TheWheelAddsUpStepsOncePer80msAndAReversalDiscardsTheAmount) {
    app.console.open = true;
    // Setting lastWheelTime replaces real waiting: 0 makes the next step due at once, and a time
    // far ahead keeps it blocked however slowly the test runs.
    const auto due = [&] { app.lastWheelTime = 0; };  // no step yet
    const auto early = [&] { app.lastWheelTime = SDL_GetTicks() + 1000000; };  // the last step was just now
    due();
    wheel(0.6f);
    wheel(-0.6f);  // the other way: the 0.6 up is dropped
    wheel(0.6f);   // and so is the 0.6 down
    EXPECT_EQ(app.console.scrollOffset, 0u);
    EXPECT_FLOAT_EQ(app.wheelAccumulator, 0.6f);
    // 0.6 + 0.6 = 1.2 passes one whole step, which is worth 3 lines. The 0.2 left over is dropped:
    // the next 1.0 leaves exactly 1.0 in the accumulator.
    wheel(0.6f);
    EXPECT_EQ(app.console.scrollOffset, 3u);
    // A step due sooner than 80 ms after the last keeps its amount for later.
    early();
    wheel(1.0f);
    EXPECT_EQ(app.console.scrollOffset, 3u);
    EXPECT_FLOAT_EQ(app.wheelAccumulator, 1.0f);
    due();
    wheel(0.5f);
    EXPECT_EQ(app.console.scrollOffset, 6u);
    EXPECT_FLOAT_EQ(app.wheelAccumulator, 0.0f);
    due();
    wheel(-1.0f);
    early();
    wheel(-1.0f);
    EXPECT_EQ(app.console.scrollOffset, 3u);
    // The inventory list and the loot list scroll together; the first rows never go below 0.
    app.console.open = false;
    app.screens.resources.inventory.present = true;
    world::state::World& world = level();
    world.loot_screen.open = 1;
    app.playView.inventory.open = 1;
    app.lastWheelTime = 0;
    wheel(-1.0f);
    EXPECT_EQ(app.playView.inventory.first_row, 1u);
    EXPECT_EQ(app.playView.inventory.loot_first_row, 1u);
    app.lastWheelTime = 0;
    wheel(1.0f);
    app.lastWheelTime = 0;
    wheel(1.0f);
    EXPECT_EQ(app.playView.inventory.first_row, 0u);
}

TEST_F(EventRouting, InPlayHeldScrollKeysRepeatAndOtherKeysDoNot) {
    app.playMode = true;
    world::state::World& world = level();
    key(SDLK_A, SDL_KMOD_LSHIFT);
    EXPECT_FLOAT_EQ(app.gameView.camera.scroll_x, 0.0f);  // clamped at 0
    // S moves 32, also as a repeat: 2 * 32 = 64. Scrolling by hand switches off following the
    // hero.
    key(SDLK_S, SDL_KMOD_NONE, true);
    key(SDLK_S, SDL_KMOD_NONE, true);
    EXPECT_FLOAT_EQ(app.gameView.camera.scroll_y, 64.0f);
    EXPECT_EQ(app.gameView.view.follow_hero, 0);
    key(SDLK_S, SDL_KMOD_LSHIFT, true);
    key(SDLK_S, SDL_KMOD_LSHIFT, true);
    EXPECT_FLOAT_EQ(app.gameView.camera.scroll_y, 520.0f);  // the limit is 1000 - 480
    key(SDLK_W, SDL_KMOD_NONE, true);
    EXPECT_FLOAT_EQ(app.gameView.camera.scroll_y, 488.0f);
    key(SDLK_F);
    EXPECT_EQ(app.gameView.view.follow_hero, 1);
    // A held X does not repeat the defend: only the first press reaches the battle.
    battle::state::BattleState& b = battle(world);
    b.fighters.resize(1);
    b.selection = {0, true};
    key(SDLK_X, SDL_KMOD_NONE, true);
    EXPECT_EQ(b.fighters[0].defend, 0);
    key(SDLK_X);
    EXPECT_EQ(b.fighters[0].defend, 1);
    // In the counter phase the battle keys are swallowed.
    b.phase = battle::state::BattlePhase::counter;
    b.fighters[0] = {};
    key(SDLK_SPACE);
    EXPECT_EQ(app.playView.panel_hidden, 0);
    b.phase = battle::state::BattlePhase::player;
    key(SDLK_SPACE);
    EXPECT_EQ(app.playView.panel_hidden, 1);
}

TEST_F(EventRouting, EscapeOutsidePlayQuitsOnlyWithNoInventoryOpen) {
    EXPECT_TRUE(key(SDLK_ESCAPE).quit);
    world::state::World& world = level();
    app.screens.resources.inventory.present = true;
    app.playView.inventory.open = 1;
    app.playView.inventory.world = &world;
    app.playView.skills_panel.shown = 1;
    // One press closes the inventory and the skills panel together; the next finds nothing open
    // and quits.
    EXPECT_FALSE(key(SDLK_ESCAPE).quit);
    EXPECT_EQ(app.playView.inventory.open, 0);
    EXPECT_EQ(app.playView.skills_panel.shown, 0);
    EXPECT_TRUE(key(SDLK_ESCAPE).quit);
    // The amount popup and the quick list close first, one per press.
    app.playView.quantity_prompt.open = 1;
    app.playView.game_ui.quick_list.open = 1;
    EXPECT_FALSE(key(SDLK_ESCAPE).quit);
    EXPECT_EQ(app.playView.quantity_prompt.open, 0);
    EXPECT_EQ(app.playView.game_ui.quick_list.open, 1);
    EXPECT_FALSE(key(SDLK_ESCAPE).quit);
    EXPECT_EQ(app.playView.game_ui.quick_list.open, 0);
    // A running scriptlet is skipped; a tick wait ends, a forever wait goes on.
    world.scriptlet_run.running = 1;
    world.scriptlet_run.wait.kind = world::state::ScriptletWaitKind::ticks;
    world.dialog_line = {"nato", "hello", 1};
    EXPECT_FALSE(key(SDLK_ESCAPE).quit);
    EXPECT_EQ(world.scriptlet_run.skip, 1);
    EXPECT_EQ(world.scriptlet_run.wait.kind, world::state::ScriptletWaitKind::none);
    EXPECT_TRUE(world.dialog_line.text.empty());
}

TEST_F(EventRouting, EscapeInPlayOpensTheInGameMenuAndClosesIt) {
    app.playMode = true;
    app.screenState.emplace();
    EXPECT_FALSE(key(SDLK_ESCAPE).quit);  // no level: nothing
    EXPECT_EQ(app.screenState->menu_open, 0);
    world::state::World& world = level();
    (void)world;
    key(SDLK_ESCAPE);
    EXPECT_EQ(app.screenState->menu_open, 1);
    EXPECT_EQ(app.screenState->menu_screen, world::state::MenuScreen::ingame);
    EXPECT_EQ(app.screenState->save_allowed, 1);
    EXPECT_EQ(app.screenState->from_game, 1);
    // Other keys are swallowed while the menu is open; Escape closes it.
    key(SDLK_SPACE);
    EXPECT_EQ(app.playView.panel_hidden, 0);
    key(SDLK_ESCAPE);
    EXPECT_EQ(app.screenState->menu_open, 0);
    // In a battle saving is not allowed.
    battle(world);
    key(SDLK_ESCAPE);
    EXPECT_EQ(app.screenState->save_allowed, 0);
}

TEST_F(EventRouting, ADragOfFourPixelsIsNoLongerAClick) {
    world::state::World& world = level();
    battle(world);
    // Starts away from 0 so that dragging to the right can lower the scroll without being clamped.
    app.gameView.camera.scroll_x = 100;
    // A right click in a battle flips the attack mode, unless the press dragged the view.
    button(true, SDL_BUTTON_RIGHT, 300, 200);
    EXPECT_TRUE(context.viewDrag);
    // 2 + 1 = 3 pixels is under the limit of 4, so the release still counts as a click. The view
    // has moved all the same, from 100 to 98, but goes on following the hero.
    move(302, 201, 2, 1);
    button(false, SDL_BUTTON_RIGHT, 302, 201);
    EXPECT_FALSE(context.viewDrag);
    EXPECT_EQ(app.playView.attack_mode, 1);
    EXPECT_EQ(app.gameView.view.follow_hero, 1);
    EXPECT_FLOAT_EQ(app.gameView.camera.scroll_x, 98.0f);
    button(true, SDL_BUTTON_RIGHT, 300, 200);
    // 3 + 1 = 4 reaches the limit: the release is no click and following stops. A click would have
    // flipped attack_mode back to 0.
    move(303, 201, 3, 1);
    button(false, SDL_BUTTON_RIGHT, 303, 201);
    EXPECT_EQ(app.playView.attack_mode, 1);  // swallowed
    EXPECT_EQ(app.gameView.view.follow_hero, 0);
    EXPECT_FLOAT_EQ(app.gameView.camera.scroll_x, 95.0f);
    // In play mode a press on the background never drags the view.
    app.playMode = true;
    button(true, SDL_BUTTON_RIGHT, 300, 200);
    EXPECT_FALSE(context.viewDrag);
    move(310, 200, 10, 0);
    EXPECT_FLOAT_EQ(app.gameView.camera.scroll_x, 95.0f);
}

TEST_F(EventRouting, TheGameOverAnswerFollowsThePointer) {
    app.screens.resources.game.present = true;
    app.playView.game_ui.game_over_up = 1;
    // The border lies between y 339 and y 340: above it the answer is 0, from 340 on it is 1. Up
    // then picks 0 though the pointer has not moved.
    move(100, 339);
    EXPECT_EQ(app.playView.game_ui.game_over_answer, 0);
    move(100, 340);
    EXPECT_EQ(app.playView.game_ui.game_over_answer, 1);
    key(SDLK_UP);
    EXPECT_EQ(app.playView.game_ui.game_over_answer, 0);
    // Every other key is swallowed while the question is up.
    key(SDLK_SPACE);
    EXPECT_FALSE(app.screens.viewerAutoplay);
}

TEST_F(EventRouting, AReleaseOverTheHeroPanelOrTheListStaysOffTheLevel) {
    app.screens.resources.game.present = true;
    world::state::World& world = level();
    battle(world);
    world::state::HeroPanelState& panel = app.playView.game_ui.hero_panel;
    panel.shown = 1;
    panel.x = 450;
    panel.y = 60;
    // With the panel at 450,60 this point is 185 right and 336 down from its corner, still inside
    // at the right edge. One pixel further, at 636, the release reaches the level and flips the
    // attack mode.
    move(635, 396);
    button(true, SDL_BUTTON_RIGHT, 635, 396);
    button(false, SDL_BUTTON_RIGHT, 635, 396);
    EXPECT_EQ(app.playView.attack_mode, 0);
    move(636, 396);
    button(true, SDL_BUTTON_RIGHT, 636, 396);
    button(false, SDL_BUTTON_RIGHT, 636, 396);
    EXPECT_EQ(app.playView.attack_mode, 1);
    // With the quick list open a left release above y 400 outside it closes
    // the list and drops the item to give instead of clicking the level.
    world::state::QuickItemList& list = app.playView.game_ui.quick_list;
    list.open = 1;
    app.playView.give_item = &actor(world, "gift");
    button(true, SDL_BUTTON_LEFT, 300, 399);
    button(false, SDL_BUTTON_LEFT, 300, 399);
    EXPECT_EQ(list.open, 0);
    EXPECT_EQ(app.playView.give_item, nullptr);
    // A press inside the list box is consumed: its release does nothing.
    list.open = 1;
    button(true, SDL_BUTTON_LEFT, 100, 300);
    EXPECT_TRUE(context.pressConsumed);
    button(false, SDL_BUTTON_LEFT, 100, 300);
    EXPECT_EQ(list.open, 1);
}

TEST_F(EventRouting, TheLevelUpPointsKeepTheirTotalAndAcceptWritesTheStats) {
    app.screens.resources.game.present = true;
    world::state::World& world = level();
    script::runtime::ScriptObject* hero = &actor(world, "nato");
    // The stats are stored as a float, as text with spaces and as an int; they belong to rows 1, 3
    // and 6.
    ASSERT_TRUE(script::runtime::setObjectVar(*hero, "max_hp", {script::ScriptValue::ofFloat(20.0f), script::VarKind::float_}));
    ASSERT_TRUE(script::runtime::setObjectVar(*hero, "luck", {script::ScriptValue::ofString(" 7 "), script::VarKind::int_}));
    ASSERT_TRUE(script::runtime::setObjectVar(*hero, "max_rage", {script::ScriptValue::ofInt(1), script::VarKind::int_}));
    world::state::HeroPanelState& panel = app.playView.game_ui.hero_panel;
    panel.hero = "nato";
    // The fractions are dropped, not rounded, when clicks are matched: the corner counts as
    // 100,50. Rounded to 51, row 1 would start at y 182 and miss the presses at 181 below.
    panel.x = 100.4f;
    panel.y = 50.6f;
    panel.shown = panel.sliding_in = panel.level_up = panel.points_open = 1;
    panel.points = 5;
    // Row i spans y from 50 + 98 + 33i to 50 + 123 + 33i; plus at x 283 to 308, minus at 77 to 102.
    const auto press = [&](float x, float y) {
        button(true, SDL_BUTTON_LEFT, x, y);
        button(false, SDL_BUTTON_LEFT, x, y);
    };
    // Row 1 takes all 5 points, leaving none for row 3. Later the minus at the last pixel of row
    // 1, y 206, frees one and row 3 can take it.
    for (int i = 0; i < 5; ++i) press(290, 50 + 98 + 33);
    press(290, 50 + 98 + 33 * 3);
    EXPECT_EQ(panel.added[1], 5);
    EXPECT_EQ(panel.added[3], 0);  // a sixth point would pass the 5 available
    press(80, 50 + 98 + 33 * 6);   // max_rage + added = 1: nothing
    EXPECT_EQ(panel.added[6], 0);
    press(80, 50 + 123 + 33);
    press(290, 50 + 98 + 33 * 3);
    EXPECT_EQ(panel.added[1], 4);
    EXPECT_EQ(panel.added[3], 1);
    press(290, 50 + 98 + 33 * 2);  // row 2 takes no points
    EXPECT_EQ(panel.added[2], 0);
    press(150, 50 + 337);  // Accept
    EXPECT_EQ(panel.points_open, 0);
    EXPECT_EQ(panel.sliding_in, 0);
    const auto value = [&](std::string_view name) {
        return script::runtime::findObjectVariable(*hero, *script::lookupSymbol(name))->value;
    };
    EXPECT_EQ(value("max_hp").kind, script::ValueKind::float_);
    // 20 plus the 4 points left on row 1, and the float kind is kept.
    EXPECT_FLOAT_EQ(value("max_hp").payload.f, 24.0f);
    // The text is read as the number 7 despite its spaces; with 1 point added it is written back
    // as the int 8.
    EXPECT_EQ(value("luck").kind, script::ValueKind::int_);
    EXPECT_EQ(value("luck").payload.i, 8);
    EXPECT_EQ(world.sound_queue.back().name, "invgive");
}

TEST_F(EventRouting, ADoubleClickOnAPortraitTogglesTheHeroPanelButNotInTheCounterPhase) {
    app.screens.resources.game.present = true;
    world::state::World& world = level();
    actor(world, "nato").engine->hero = 1;
    world.selected_hero = "nato";
    battle::state::BattleState& b = battle(world);
    b.phase = battle::state::BattlePhase::counter;
    button(true, SDL_BUTTON_LEFT, 280, 430, 2);
    button(false, SDL_BUTTON_LEFT, 280, 430, 2);
    EXPECT_EQ(app.playView.game_ui.hero_panel.sliding_in, 0);
    b.phase = battle::state::BattlePhase::player;
    // A single press just marks button 16 as held, and the release clears it.
    button(true, SDL_BUTTON_LEFT, 280, 430, 1);
    EXPECT_EQ(app.playView.game_ui.pressed.on, 1);
    EXPECT_EQ(app.playView.game_ui.pressed.id, 16);
    button(false, SDL_BUTTON_LEFT, 280, 430, 1);
    EXPECT_EQ(app.playView.game_ui.pressed.on, 0);
    // The panel starts to slide in on the press itself, before a release, and no button is left
    // marked as held.
    button(true, SDL_BUTTON_LEFT, 280, 430, 2);
    EXPECT_EQ(app.playView.game_ui.hero_panel.sliding_in, 1);
    EXPECT_EQ(app.playView.game_ui.pressed.on, 0);
}

}  // namespace
}  // namespace halvren::app
