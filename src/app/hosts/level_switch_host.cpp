/*
 * Moves the game from one level to another, or to the credits. checkLevelFlow looks at finished
 * battles, defeats and credits requests, and returns true only when it has opened the credits.
 * switchRequestedLevel acts on the level name stored in the World, and returns true when it starts
 * a transition or tries a switch, even one that fails. An interactive move into a battle takes two
 * calls: the first starts the transition, a later one performs the switch.
 */
#include "app/hosts/level_switch_host.h"

#include "app/app.h"
#include "app/hosts/level_view_entry.h"
#include "battle/state/battle_state.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/music_rows.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "world/levels/level_names.h"
#include "world/levels/level_switch.h"

namespace halvren::app {

namespace {

constexpr std::uint32_t kWonBattleTicks = 241;

// At 240 ticks in the won phase the answer is still no; from 241 on it is yes.
bool wonBattleDone(const world::state::World& w) {
    if (!w.inBattle || w.battle == nullptr) return false;
    const battle::state::BattleState& b = *w.battle;
    return b.phase == battle::state::BattlePhase::won &&
           b.phase_ticks >= kWonBattleTicks;
}

constexpr std::uint32_t kGameOverTicks = 90;

// A battle lost, or the party defeated, 90 ticks ago.
bool gameOverDue(const world::state::World& w) {
    if (w.inBattle && w.battle != nullptr && w.battle->phase == battle::state::BattlePhase::lost &&
        w.battle->phase_ticks >= kGameOverTicks)
        return true;
    return w.game_over.on != 0 && w.game_over.ticks >= kGameOverTicks;
}

bool currentIsCombat(const world::state::World& w) {
    return w.level_object != nullptr && script::runtime::isCombatLevel(w.level_object->cls);
}

// The row may be missing or its name empty; both cases fall back to the fixed track.
std::string_view battleEnterMusic() {
    const rules::ExeMusicRow* row = rules::currentExtraRow<rules::ExeMusicRow>();
    return row != nullptr && !row->battleEnter.empty() ? row->battleEnter : std::string_view("screenoff4");
}

}  // namespace

Status performLevelSwitch(App& app, std::string_view level) {
    return world::performLevelSwitch(app.gameView, levelViewEntry(app), level);
}

bool checkLevelFlow(App& app, std::uint64_t now) {
    world::GameView& view = app.gameView;
    if (!view.world) return false;
    world::state::World& w = *view.world;
    world::state::GameUiState& ui = app.playView.game_ui;
    // The screens capture the background and raise the question.
    if (gameOverDue(w) && app.screens.resources.game.present && ui.game_over_up == 0 && ui.game_over_requested == 0)
        ui.game_over_requested = 1;
    // With the game's UI the way back waits until the battle report has been closed.
    if (wonBattleDone(w) && (!app.screens.resources.game.present || ui.hero_card.closed != 0) &&
        world::backLevelName(view))
        ui.hero_card.closed = 0;
    // A request made while a scriptlet runs stays set and is taken up once the scriptlet has
    // ended.
    if (w.credits_requested != 0 && w.scriptlet_run.running == 0) {
        w.credits_requested = 0;
        if (app.screenState) {
            world::closeGameView(view);
            world::state::ScreenState& screen = *app.screenState;
            screen.menu_open = 1;
            screen.menu_screen = world::state::MenuScreen::credits;
            screen.previous_screen = world::state::MenuScreen::main;
            screen.credits_start = now;
            screen.credits_offset = 0;
            return true;
        }
    }
    return false;
}

bool switchRequestedLevel(App& app, bool interactive) {
    world::GameView& view = app.gameView;
    if (!view.world || view.clock.stopped) return false;
    world::state::World& w = *view.world;
    // Handled before the name test below, so a level name stored by this step is used in the same
    // call. Clearing the flag first gives each request one try.
    if (w.back_level_requested != 0) {
        w.back_level_requested = 0;
        world::backLevelName(view);
    }
    if (w.level_to_load.empty()) return false;
    // A copy, because performLevelSwitch takes a string_view and works on the view that owns this
    // World and its string.
    const std::string target = w.level_to_load;
    // The requested name is left in place here, so a later call arrives with the transition
    // active, skips this branch and switches.
    if (interactive && !app.transition.active && world::isBattleName(target) && !currentIsCombat(w)) {
        app.transition = LevelTransition{0, true, nullptr};
        w.music_queue.push_back({std::string(battleEnterMusic()), 1});
        return true;
    }
    app.transition = LevelTransition{};
    if (Status switched = performLevelSwitch(app, target); !switched) {
        world::logLevelSwitchFailure(switched.error());
        // The error is logged and not returned. With a view still loaded the clock stops, and the
        // check at the top then turns further calls away.
        if (view.view_loaded) view.clock.stopped = true;
    }
    return true;
}

}  // namespace halvren::app
