/*
 * Sends each SDL event to the part of the App that should act on it. A key press runs down a fixed
 * chain in routeKeyDown: console, window keys, menu sliders, game-over question, menu, the
 * swallowing gates and finally playKey. The first stage that takes the key ends the routing, so
 * the order of the stages is their priority. Text goes to a save name or the console, the wheel to
 * the list that is open or under the pointer, and pointer events to routePointer after conversion.
 * Shared state lives in the App, above all the menu's screenState, the play view and the console.
 */
#include "app/input/event_routing.h"

#include <SDL3/SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/app.h"
#include "app/hosts/camera_host.h"
#include "app/hosts/console_host.h"
#include "app/input/dev_keys.h"
#include "app/hosts/hud_host.h"
#include "app/input/input_support.h"
#include "app/hosts/menu_host.h"
#include "app/input/pointer_routing.h"
#include "app/loop/frame.h"
#include "app/loop/run_loop.h"
#include "app/hosts/video_host.h"
#include "app/config/options_file.h"
#include "battle/controls/battle_panel.h"
#include "battle/turns/turn_calls.h"
#include "core/abilities/fighter_setup.h"
#include "ui/menu_pages.h"
#include "world/interact/battle_menu.h"
#include "world/interact/hero_selection.h"
#include "world/interact/click_support.h"
#include "world/interact/hud_items.h"
#include "world/interact/inventory_screen.h"
#include "world/tick/scene_skip.h"
#include "world/view/sound_director.h"

namespace halvren::app {

namespace {

using world::state::MenuScreen;

constexpr std::uint64_t kStatusMs = 2000;
constexpr std::uint64_t kWheelStepMs = 80;
constexpr std::size_t kSaveNameLimit = 15;
constexpr std::size_t kConsolePage = 20;
constexpr std::size_t kWheelConsoleLines = 3;
constexpr std::uint32_t kFastForward = 8;
constexpr const char* kGreeting = "Halvren console - type help";

void rewriteSettings(App& app) {
    // Without a settings file there is nothing to write. A failed write is ignored, so the change
    // still holds for this run.
    if (app.settingsPaths.file) (void)config::writeSettingsFile(app.settings, app.settingsPaths);
}

std::string_view scalingStatus(config::ScalingMode mode) {
    switch (mode) {
    case config::ScalingMode::integer: return "Scaling: integer";
    case config::ScalingMode::sharp: return "Scaling: fill, sharp";
    case config::ScalingMode::smooth: return "Scaling: fill, smooth";
    case config::ScalingMode::stretch: return "Scaling: stretch, no borders";
    case config::ScalingMode::adaptive: return "Scaling: adaptive, the world fills the window";
    case config::ScalingMode::stretchBlur: return "Scaling: 4:3 over a blurred copy";
    }
    // Reached only by a value outside the named modes, which leaves the status text empty.
    return "";
}

void toggleFullscreen(App& app, LoopContext& context) {
    app.settings.fullscreen = !app.settings.fullscreen;
    if (context.window != nullptr) SDL_SetWindowFullscreen(context.window, app.settings.fullscreen);
    rewriteSettings(app);
}

void nextScalingMode(App& app) {
    // The stored value is brought into 0 to 7 first, then stepped so that the result stays within
    // 0 to 5: 2 goes to 3, 5 wraps to 0, and the out-of-range 6 and 7 land on 1 and 2.
    const std::uint8_t s = static_cast<std::uint8_t>(static_cast<std::uint8_t>(app.settings.scaling) % 8);
    app.settings.scaling = static_cast<config::ScalingMode>(s < 5 ? s + 1 : s - 5);
    if (app.renderer != nullptr) render::applyPresentation(app.renderer, app.frame, app.settings.scaling);
    app.screens.status = {std::string(scalingStatus(app.settings.scaling)), SDL_GetTicks() + kStatusMs};
    rewriteSettings(app);
}

// Outside play mode the console is open to everyone. In play mode one of three things must allow
// it: the setting, the dev option or console commands given in the options.
bool consoleRefused(const App& app, const LoopContext& context) {
    const bool dev = context.options != nullptr && context.options->dev;
    const bool commands = context.options != nullptr && context.options->consoleCount > 0;
    return app.playMode && !app.settings.console && !dev && !commands;
}

void toggleConsole(App& app, LoopContext& context) {
    console::Console& console = app.console;
    console.open = !console.open;
    if (console.open) {
        // SDL delivers text events only while text input is started, so each way of opening or
        // closing the console has to switch it along with the open flag.
        if (context.window != nullptr) SDL_StartTextInput(context.window);
        if (console.scrollback.empty()) console::splitHelpColumns(console, kGreeting);
    } else if (context.window != nullptr) {
        SDL_StopTextInput(context.window);
    }
}

// A cursor equal to the history's size stands for the fresh line below the newest entry, which is
// empty. With 3 entries, 0 to 2 recall a line and 3 clears the input.
void recallHistory(console::Console& console) {
    if (console.historyCursor < console.history.size()) {
        const std::string& entry = console.history[console.historyCursor];
        console.input = entry.substr(0, console::Console::inputLimit);
    } else {
        console.input.clear();
    }
}

void consoleKey(App& app, LoopContext& context, SDL_Keycode key, SDL_Keymod mods) {
    console::Console& console = app.console;
    const bool shift = (mods & SDL_KMOD_SHIFT) != 0;
    switch (key) {
    case SDLK_BACKSPACE:
        if (!console.input.empty()) console.input.pop_back();
        return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: {
        if (console.input.empty()) return;
        const std::string line = std::move(console.input);
        // A moved-from string has no specified content, so it is cleared explicitly. This happens
        // before the line runs, so the command already finds an empty input.
        console.input.clear();
        runConsoleLine(app, line);
        return;
    }
    case SDLK_ESCAPE:
        console.open = false;
        if (context.window != nullptr) SDL_StopTextInput(context.window);
        return;
    // The offset counts up from the newest line: 0 shows the end of the scrollback, and larger
    // values lie further back.
    case SDLK_HOME: console.scrollOffset = console.scrollback.size(); return;
    case SDLK_END: console.scrollOffset = 0; return;
    case SDLK_PAGEUP: console.scrollOffset += kConsolePage; return;
    // The offset is unsigned, so a page down from 20 or less goes straight to 0 instead of
    // wrapping; from 25 it goes to 5.
    case SDLK_PAGEDOWN: console.scrollOffset = console.scrollOffset > kConsolePage ? console.scrollOffset - kConsolePage : 0; return;
    case SDLK_UP:
        if (shift) {
            ++console.scrollOffset;
        } else if (!console.history.empty()) {
            if (console.historyCursor > 0) --console.historyCursor;
            recallHistory(console);
        }
        return;
    case SDLK_DOWN:
        if (shift) {
            if (console.scrollOffset > 0) --console.scrollOffset;
        } else if (!console.history.empty()) {
            if (console.historyCursor < console.history.size()) ++console.historyCursor;
            recallHistory(console);
        }
        return;
    default: return;
    }
}

Status answerGameOver(App& app, SDL_Keycode key) {
    world::state::GameUiState& ui = app.playView.game_ui;
    switch (key) {
    // With two answers, up and down both just swap them. An answer of 0 means yes, as the Return
    // case below shows.
    case SDLK_UP:
    case SDLK_DOWN:
        ui.game_over_answer = ui.game_over_answer != 0 ? 0 : 1;
        playSound(app, world::UiSound::menu_open);
        return {};
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return answerConfirmation(app, ui.game_over_answer == 0);
    case SDLK_Y: return answerConfirmation(app, true);
    case SDLK_N: return answerConfirmation(app, false);
    default: return {};
    }
}

// The menu's answer to a key; true when routing ends there.
Result<bool> menuKey(App& app, SDL_Keycode key) {
    // The caller has checked that the menu state exists and a page other than the credits is open.
    // A key the menu does not use returns false and goes on to the swallowing gates, which let
    // only Escape through to escapeKey.
    world::state::ScreenState& screen = *app.screenState;
    switch (key) {
    case SDLK_DOWN:
    case SDLK_UP:
        ui::moveMenuCursor(screen, key == SDLK_DOWN ? 1 : -1);
        playPending(app);
        return true;
    case SDLK_BACKSPACE:
        if (screen.typing != 0) {
            if (!screen.save_name.empty()) screen.save_name.pop_back();
            playSound(app, world::UiSound::keyboard);
        } else {
            ui::menuBackStep(screen);
        }
        playPending(app);
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: {
        Status acted;
        // While a name is being typed, Return saves into the selected slot instead of activating
        // the item under the cursor.
        if (screen.typing != 0) {
            acted = runMenuCommand(app, {screen.selected_slot, world::MenuAction::save});
        } else {
            const world::MenuHit hit = ui::selectedMenuItem(screen);
            acted = hit.found ? runMenuCommand(app, ui::activateMenuItem(screen, *hit.item)) : Status{};
        }
        if (!acted) return acted.error();
        playPending(app);
        return true;
    }
    default: playPending(app); return false;
    }
}

// Escape outside the console, by the first rule that matches; true: quit.
bool escapeKey(App& app) {
    world::state::World* world = shownWorld(app);
    world::state::PlayView& view = app.playView;
    // From here the topmost thing on screen is dealt with first, one per press: the video, the
    // quantity prompt, the quick list, the safe, then a running scene. Moving a rule changes what
    // Escape closes when several are up at once.
    if (app.video.player) {
        data::VideoHost host = videoHostOf(app);
        data::finishVideo(app.video, host, true);
        return false;
    }
    if (view.quantity_prompt.open != 0) {
        view.quantity_prompt = {};
        return false;
    }
    if (view.game_ui.quick_list.open != 0) {
        view.game_ui.quick_list.open = 0;
        return false;
    }
    if (world != nullptr && app.screens.resources.safe.present && world->safe_target != nullptr) {
        view.safe = {};
        world->safe_target = nullptr;
        return false;
    }
    const bool menuOpen = app.screenState && app.screenState->menu_open != 0;
    // Scenes can be skipped only while no menu is open, so that Escape in the menu goes to the
    // menu rules below.
    if (world != nullptr && !menuOpen && world::skipRunningScene(*world)) return false;
    // Every path in this block returns false, so with a menu state Escape never quits the program;
    // quitting by Escape is left to runs without one.
    if (app.screenState) {
        world::state::ScreenState& screen = *app.screenState;
        if (screen.menu_open != 0) {
            // The main page has no page behind it, so Escape is taken and does nothing.
            if (screen.menu_screen == MenuScreen::main) return false;
            if (screen.menu_screen == MenuScreen::ingame && world != nullptr) {
                screen.menu_open = 0;
                playSound(app, world::UiSound::click);
                return false;
            }
            ui::menuEscapeStep(screen);
            playPending(app);
            return false;
        }
        if (world == nullptr) return false;
        if (view.inventory.open != 0) world::closeInventoryScreen(view.inventory, *world);
        // The inventory is closed and the thumbnail taken before the menu opens, so the thumbnail
        // is ready if the player goes on to save.
        captureSaveThumbnail(app);
        openIngameMenu(screen, *world);
        return false;
    }
    // Only runs without a menu state get here. An open inventory is closed first, and the next
    // Escape can then quit.
    if (hasInventoryUi(app) && view.inventory.open != 0) {
        if (world != nullptr) world::closeInventoryScreen(view.inventory, *world);
        view.skills_panel.shown = 0;
        if (battle::state::BattleState* battle = runningBattle(app)) battle::buildReachAndAim(*battle, *world);
        return false;
    }
    return true;
}

void scrollByKey(App& app, float dx, float dy) {
    const world::state::Vec2 size = shownPictureSize(app);
    // The visible part is 640 by 480, so a picture 1600 wide scrolls from 0 to 960. For a smaller
    // picture the limit is held at 0, since std::clamp needs an upper bound not below the lower
    // one.
    const float limitX = std::max(size.x - 640.0f, 0.0f);
    const float limitY = std::max(size.y - 480.0f, 0.0f);
    world::state::ViewCamera& camera = app.gameView.camera;
    camera.scroll_x = std::clamp(camera.scroll_x + dx, 0.0f, limitX);
    camera.scroll_y = std::clamp(camera.scroll_y + dy, 0.0f, limitY);
    // Following the hero is switched off, otherwise it would compete with the scroll the player
    // has just made.
    if (app.gameView.view_loaded) app.gameView.view.follow_hero = 0;
}

bool swallowedInCounter(SDL_Keycode key) {
    switch (key) {
    case SDLK_TAB:
    case SDLK_SPACE:
    case SDLK_G:
    case SDLK_I:
    case SDLK_P:
    case SDLK_Q:
    case SDLK_X: return true;
    // The digit keycodes are consecutive, so a range test covers 1 to 6.
    default: return key >= SDLK_1 && key <= SDLK_6;
    }
}

// Held keys that may act again in play mode: scrolling and list steps. D is left out because it
// defends there, and a held key should not repeat that order.
bool repeats(SDL_Keycode key) {
    return key == SDLK_A || key == SDLK_S || key == SDLK_W || key == SDLK_UP || key == SDLK_DOWN;
}

// Gates a to e: true when the key is swallowed.
bool swallowed(App& app, SDL_Keycode key, bool repeat) {
    // While the level-up panel is up every key that gets here is swallowed, Escape included. The
    // console, fullscreen and scaling keys were handled earlier and still work.
    if (hasGameUi(app) && app.playView.game_ui.hero_panel.level_up != 0) return true;
    // Escape is let through because playKey passes it on to escapeKey, which closes or steps back
    // the menu. The credits page skips menuKey, so its other keys end here.
    if (app.screenState && app.screenState->menu_open != 0 && key != SDLK_ESCAPE) return true;
    if (counterPhase(app) && swallowedInCounter(key)) return true;
    if (app.playMode) {
        if (isSwallowedDevKey(key)) return true;
        // Without a ready grid Tab means fast forward in playKey, and this line keeps that out of
        // play mode.
        if (key == SDLK_TAB && shownWorld(app) != nullptr && !app.gameView.world->gridReady) return true;
        if (repeat && !repeats(key)) return true;
    }
    return false;
}

void selectPartyHero(App& app, std::size_t place) {
    world::state::World* world = shownWorld(app);
    if (world == nullptr) return;
    const std::vector<script::runtime::ScriptObject*> party = core::partyHeroes(*world);
    // The key may name a place the party does not fill, and a hero who cannot be selected now is
    // refused too.
    if (place >= party.size() || !world::canSelectHero(*world, *party[place])) return;
    world::selectHeroByName(*world, party[place]->name);
    app.gameView.view.follow_hero = 1;
}

Status pressGiveButton(App& app) {
    if (shownWorld(app) == nullptr || !hasGameUi(app)) return {};
    // The G key goes through the click handler: the button is marked as pressed and a click is
    // sent to its centre, so giving has one path for key and mouse handler alike.
    app.playView.game_ui.pressed = {battle::kGiveButton, 1};
    const battle::FramePoint centre = battle::giveButtonCentre();
    return handleBattleMenuClick(app, centre.x, centre.y);
}

void toggleInventory(App& app) {
    world::state::World* world = shownWorld(app);
    if (world == nullptr || !hasInventoryUi(app)) return;
    world::state::InventoryScreen& screen = app.playView.inventory;
    if (screen.open != 0) world::closeInventoryScreen(screen, *world);
    else world::openInventoryScreen(screen, *world);
    // The reach and aim of a running battle are built again after opening as well as after closing
    // the screen.
    if (battle::state::BattleState* battle = runningBattle(app)) battle::buildReachAndAim(*battle, *world);
}

Result<EventResult> playKey(App& app, LoopContext& context, SDL_Keycode key, SDL_Keymod mods) {
    EventResult result;
    world::state::World* world = shownWorld(app);
    battle::state::BattleState* battle = runningBattle(app);
    // Shift makes a scroll step eight times as long, 256 instead of 32.
    const float step = (mods & SDL_KMOD_SHIFT) != 0 ? 256.0f : 32.0f;
    switch (key) {
    case SDLK_TAB:
        if (world == nullptr) break;
        if (world->gridReady) render::toggleGridDisplay(app.gridDisplay);
        else app.gameView.clock.speed = kFastForward;
        break;
    case SDLK_RETURN:
    case SDLK_E:
        if (battle != nullptr) HV_TRY(battle::switchTurnSide(*battle, *world));
        break;
    case SDLK_ESCAPE: result.quit = escapeKey(app); break;
    case SDLK_SPACE:
        // Space has three uses in order: autoplay in the viewer without a World, then skipping a
        // shown dialog line, then hiding or showing the panel. The panel stays as it is while a
        // scriptlet runs.
        if (world == nullptr) app.screens.viewerAutoplay = !app.screens.viewerAutoplay;
        else if (world->dialog_line.shown != 0) world::skipDialogLine(*world);
        else if (world->scriptlet_run.running == 0) app.playView.panel_hidden = app.playView.panel_hidden != 0 ? 0 : 1;
        break;
    case SDLK_A: scrollByKey(app, -step, 0.0f); break;
    case SDLK_S: scrollByKey(app, 0.0f, step); break;
    case SDLK_W: scrollByKey(app, 0.0f, -step); break;
    case SDLK_D:
        // Outside play mode D completes the A, S and W scroll keys; in play mode it defends, as X
        // does in either mode.
        if (!app.playMode) scrollViewBy(app, step, 0.0f);
        else if (battle != nullptr) battle::defendSelected(*battle, *world);
        break;
    case SDLK_F:
        if (world != nullptr) app.gameView.view.follow_hero = 1;
        break;
    case SDLK_G: HV_TRY(pressGiveButton(app)); break;
    case SDLK_I: toggleInventory(app); break;
    case SDLK_P:
        if (world == nullptr) break;
        // P pauses the clock outside play mode. In play mode it switches push mode, but only when
        // the battle's push button is enabled, so the key cannot do more than the button.
        if (!app.playMode) app.gameView.clock.paused = !app.gameView.clock.paused;
        else if (battle != nullptr && hasGameUi(app) && battle::battleButtonEnabled(*world, battle::kPushButton))
            app.playView.push_mode = app.playView.push_mode != 0 ? 0 : 1;
        break;
    case SDLK_Q:
        if (battle != nullptr) battle::nextWeaponOfSelected(*battle, *world);
        break;
    case SDLK_X:
        if (battle != nullptr) battle::defendSelected(*battle, *world);
        break;
    default:
        if (key >= SDLK_1 && key <= SDLK_6) {
            // Subtracting the code of 1 gives a place counted from 0, so key 3 selects place 2.
            selectPartyHero(app, key - SDLK_1);
            break;
        }
        // An open quick list takes the up and down arrows before the developer keys, which use
        // them for the viewer's entries.
        if ((key == SDLK_UP || key == SDLK_DOWN) && world != nullptr && app.playView.game_ui.quick_list.open != 0) {
            world::scrollBackpackList(app.playView.game_ui, *world, key == SDLK_UP ? -1 : 1);
            break;
        }
        HV_TRY(handleDevKey(app, context, key));
        break;
    }
    return result;
}

Result<EventResult> routeKeyDown(App& app, LoopContext& context, const SDL_KeyboardEvent& event) {
    const SDL_Keycode key = event.key;
    const SDL_Keymod mods = event.mod;
    // Both are reset before any routing, so a key press counts as activity even if it is swallowed
    // later.
    app.inputMarker = 0;
    app.gameView.idle_chatter_ticks = 0;
    // A refused console key is not consumed here and goes on down the chain like any other.
    if ((key == SDLK_F2 || key == SDLK_GRAVE) && !consoleRefused(app, context)) {
        toggleConsole(app, context);
        return EventResult{};
    }
    // The open console takes every remaining key, so nothing typed there can also act on the game
    // or the window.
    if (app.console.open) {
        consoleKey(app, context, key, mods);
        return EventResult{};
    }
    const bool altOrGui = (mods & (SDL_KMOD_ALT | SDL_KMOD_GUI)) != 0;
    // These combinations are tested before playKey, where a plain Return switches the turn side
    // and a plain F follows the hero.
    if (key == SDLK_F11 || ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && altOrGui) ||
        (key == SDLK_F && (mods & SDL_KMOD_GUI) != 0 && (mods & SDL_KMOD_CTRL) != 0)) {
        toggleFullscreen(app, context);
        return EventResult{};
    }
    if (key == SDLK_F10) {
        nextScalingMode(app);
        return EventResult{};
    }
    if (app.screenState && app.screenState->menu_open != 0 && (key == SDLK_LEFT || key == SDLK_RIGHT)) {
        world::state::ScreenState& screen = *app.screenState;
        // Only the first press moves the slider; the system's key repeats are ignored. key_hold
        // then keeps the direction until routeKeyUp clears it, or is cleared at once when the
        // selected item is no slider.
        if (!event.repeat) {
            screen.key_hold = static_cast<std::int8_t>(key == SDLK_LEFT ? -1 : 1);
            ui::adjustMenuSlider(screen);
            if (!ui::selectedItemIsSlider(screen)) screen.key_hold = 0;
        }
        playPending(app);
        return EventResult{};
    }
    // The question comes before the menu and takes every key, so while it is up nothing below can
    // react.
    if (hasGameUi(app) && app.playView.game_ui.game_over_up != 0) {
        HV_TRY(answerGameOver(app, key));
        return EventResult{};
    }
    if (app.screenState && app.screenState->menu_open != 0 && app.screenState->menu_screen != MenuScreen::credits) {
        HV_TRY_ASSIGN(const bool ended, menuKey(app, key));
        if (ended) return EventResult{};
    }
    if (swallowed(app, key, event.repeat)) return EventResult{};
    return playKey(app, context, key, mods);
}

void routeKeyUp(App& app, const SDL_KeyboardEvent& event) {
    if (event.key == SDLK_TAB && !app.playMode && shownWorld(app) != nullptr) app.gameView.clock.speed = 1;
    if ((event.key == SDLK_LEFT || event.key == SDLK_RIGHT) && app.screenState) {
        world::state::ScreenState& screen = *app.screenState;
        screen.key_hold = 0;
        // Options are written when the key is released, so one long slide costs one file write
        // instead of one for each step.
        if (screen.options_changed != 0) {
            screen.options_changed = 0;
            writeOptions(app);
        }
    }
}

void routeText(App& app, const char* text) {
    if (text == nullptr) return;
    if (app.screenState && app.screenState->menu_open != 0 && app.screenState->typing != 0) {
        std::string& name = app.screenState->save_name;
        for (const char* at = text; *at != '\0'; ++at) {
            const unsigned char byte = static_cast<unsigned char>(*at);
            // The limit counts bytes and the rest of the text is dropped once 15 are reached.
            // Return in menuKey later saves under this name.
            if (name.size() >= kSaveNameLimit) break;
            if (ui::slotNameByteAllowed(*app.screenState, byte)) {
                name.push_back(static_cast<char>(byte));
                playSound(app, world::UiSound::keyboard);
            }
        }
        return;
    }
    if (!app.console.open) return;
    for (const char* at = text; *at != '\0'; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        // The grave key toggles the console, so its own character must not end up in the input
        // line. Beyond that only printable ASCII is taken, which lets Backspace remove a typed
        // character as one byte.
        if (byte == '`' || byte < 32 || byte > 126) continue;
        if (app.console.input.size() < console::Console::inputLimit) app.console.input.push_back(static_cast<char>(byte));
    }
}

void routeWheel(App& app, float dy) {
    if (dy == 0.0f) return;
    float& sum = app.wheelAccumulator;
    // A change of direction drops what was gathered the other way, so turning back responds
    // without first undoing the old sum.
    if ((sum > 0.0f) != (dy > 0.0f)) sum = 0.0f;
    sum += dy;
    // Fine wheels send fractions: three events of 0.4 add up to 1.2 and make one step.
    if (std::fabs(sum) < 1.0f) return;
    // A last time of 0 stands for no step yet.
    const std::uint64_t now = SDL_GetTicks();
    // Within 80 ms of the last step the sum is kept, so a later event can still turn it into a
    // step.
    if (app.lastWheelTime != 0 && now < app.lastWheelTime + kWheelStepMs) return;
    app.lastWheelTime = std::max<std::uint64_t>(now, 1);
    const bool up = sum > 0.0f;
    // The whole sum is spent on one step, so a single event of 3 moves a list by one row, not
    // three.
    sum = 0.0f;
    const float px = app.gameView.camera.pointer_x, py = app.gameView.camera.pointer_y;
    // Rows are unsigned, so stepping up stops at 0. No upper limit is applied here when stepping
    // down.
    const auto stepRow = [up](std::uint32_t& row) { row = up ? (row > 0 ? row - 1 : 0) : row + 1; };
    if (app.console.open) {
        std::size_t& offset = app.console.scrollOffset;
        offset = up ? offset + kWheelConsoleLines : (offset > kWheelConsoleLines ? offset - kWheelConsoleLines : 0);
        return;
    }
    world::state::GameUiState& ui = app.playView.game_ui;
    // The quick list and the stats panel scroll only with the pointer over them, while the
    // inventory and loot lists below scroll wherever it is.
    if (hasGameUi(app) && ui.quick_list.open != 0 && world::inQuickListBox(px, py)) {
        if (world::state::World* world = shownWorld(app)) world::scrollBackpackList(ui, *world, up ? -1 : 1);
        return;
    }
    if (hasGameUi(app) && world::pointInStatsPanel(app.playView.skills_panel, px, py)) {
        stepRow(ui.skills_first_row);
        return;
    }
    if (hasInventoryUi(app)) {
        world::state::InventoryScreen& screen = app.playView.inventory;
        if (screen.open != 0) stepRow(screen.first_row);
        // The loot list is tested separately from the inventory, so one wheel step moves both when
        // both are open.
        if (world::state::World* world = shownWorld(app); world != nullptr && world->loot_screen.open != 0)
            stepRow(screen.loot_first_row);
    }
}

}  // namespace

void writeOptions(App& app) {
    config::OptionValues values;
    // The values come from the live mixer, scene and gamma, so what is saved is what is in effect
    // now. They go to the saves folder, apart from the settings file that rewriteSettings writes.
    values.sfx = app.audio.mixer.categoryVolume[static_cast<int>(data::SoundCategory::sfx)];
    values.music = app.audio.mixer.categoryVolume[static_cast<int>(data::SoundCategory::music)];
    values.voice = app.audio.mixer.categoryVolume[static_cast<int>(data::SoundCategory::voice)];
    values.shadows = app.scene.shadows;
    values.gamma = app.gamma.value;
    config::writeOptionsFile(app.savesFolder, values);
}

void openIngameMenu(world::state::ScreenState& screen, const world::state::World& world) {
    // Saving is allowed only outside battle, with no scriptlet running and no dialog line shown.
    // This is decided once as the menu opens, so any other way of opening the page must set it
    // too.
    screen.save_allowed = !world.inBattle && world.scriptlet_run.running == 0 && world.dialog_line.shown == 0 ? 1 : 0;
    world::openMenuPage(screen, MenuScreen::ingame, true);
}

Result<EventResult> handleEvent(App& app, LoopContext& context, SDL_Event& given) {
    // The caller's event stays as it came.
    SDL_Event event = given;
    switch (event.type) {
    case SDL_EVENT_QUIT:
    case SDL_EVENT_WINDOW_CLOSE_REQUESTED: return EventResult{true};
    case SDL_EVENT_KEY_DOWN: return routeKeyDown(app, context, event.key);
    case SDL_EVENT_KEY_UP: routeKeyUp(app, event.key); return EventResult{};
    case SDL_EVENT_TEXT_INPUT: routeText(app, event.text.text); return EventResult{};
    case SDL_EVENT_MOUSE_WHEEL: routeWheel(app, event.wheel.y); return EventResult{};
    case SDL_EVENT_MOUSE_MOTION:
    case SDL_EVENT_MOUSE_BUTTON_DOWN:
    case SDL_EVENT_MOUSE_BUTTON_UP:
        // Pointer positions arrive in window coordinates, and the conversion rewrites the event in
        // place, which is why it works on the copy. It has to come before routePointer, or clicks
        // would miss their targets whenever the picture is scaled.
        if (app.renderer != nullptr) SDL_ConvertEventToRenderCoordinates(app.renderer, &event);
        return routePointer(app, context, event);
    default: return EventResult{};
    }
}

}  // namespace halvren::app
