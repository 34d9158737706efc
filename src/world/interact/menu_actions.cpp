/*
 * Runs the choices of the game's menu: starting, saving, loading and retrying, and opening menu
 * pages. runMenuAction is the dispatcher, and answerConfirmation feeds it a retry or a return to
 * the main menu. A new game and a retry close the old view or game first, then call switchLevel
 * for the level and enterLevelView to show it. The GameView carries the battle return and the
 * party between those steps, while the MenuHost supplies folders, callbacks and the ScreenState
 * whose menu_open flag decides whether the menu shows.
 */
#include "world/interact/menu_actions.h"

#include "base/log.h"
#include "base/text.h"
#include "core/abilities/fighter_setup.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/game_rows.h"
#include "rules/rows/ui_rows.h"
#include "rules/rules.h"
#include "script/runtime/trait_calls.h"
#include "world/levels/level_snapshots.h"
#include "world/tick/placement.h"
#include "world/saves/save_reader.h"
#include "world/saves/save_slots.h"
#include "world/saves/save_writer.h"
#include "world/tick/scriptlet_requests.h"

namespace halvren::world {

namespace {

// The first campaign row of the active rules is the one played; with no rows the callers use their
// own defaults.
const rules::CampaignRow* firstCampaign() {
    const auto campaigns = rules::activeRules().view<rules::CampaignRow>();
    return campaigns.empty() ? nullptr : &campaigns[0];
}

std::string_view acceptCue() {
    const rules::UiSoundsRow* sounds = rules::currentExtraRow<rules::UiSoundsRow>();
    return sounds != nullptr && !sounds->keyAccept.empty() ? sounds->keyAccept : std::string_view("keyaccept");
}

std::string_view clickCue() {
    const rules::UiSoundsRow* sounds = rules::currentExtraRow<rules::UiSoundsRow>();
    return sounds != nullptr && !sounds->click.empty() ? sounds->click : std::string_view("click");
}

// The shared ending of a save, whether it was written or refused, so that typing stops and the
// accept sound plays each time.
void closeWithCue(state::ScreenState& screen) {
    screen.typing = 0;
    screen.ui_cue = std::string(acceptCue());
    screen.menu_open = 0;
}

void openMainMenu(state::ScreenState& screen) { openMenuPage(screen, state::MenuScreen::main, false); }

// Closes the menu when a level is shown, else opens the main menu.
void leaveMenu(GameView& view, state::ScreenState& screen) {
    if (view.view_loaded) screen.menu_open = 0;
    else openMainMenu(screen);
}

void takeMasks(GameView& view, const state::LevelSnapshot& snapshot) {
    // Each entry goes to the same index in the row cache, which must hold at least as many entries
    // as the snapshot.
    for (std::size_t i = 0; i < snapshot.immunities.size(); ++i)
        view.row_cache.revealed_immunities[i] = snapshot.immunities[i];
}

// The steps that can fail come before the menu is closed, so an error returns with the menu still
// open.
Status newGame(GameView& view, MenuHost& host) {
    closeGameView(view);
    const rules::CampaignRow* campaign = firstCampaign();
    // The built-in video stands in only when there is no campaign row; a campaign with an empty
    // intro plays none.
    const std::string_view videos = campaign != nullptr ? campaign->intro : std::string_view("introkon.avi");
    if (host.playVideos != nullptr && !videos.empty()) host.playVideos(host.videoContext, videos);
    LevelStartRequest request;
    request.startFlag = 1;
    if (campaign != nullptr) request.requestedHero = std::string(campaign->leader);
    const std::string level = campaign != nullptr ? std::string(campaign->level) : std::string();
    HV_TRY_ASSIGN(state::World * world, switchLevel(view, host.datFolder, level, std::move(request)));
    // The heroes are placed, and the opening scene is requested, before the view is entered.
    if (campaign != nullptr && !campaign->area.empty()) {
        const std::vector<script::runtime::ScriptObject*> heroes = core::partyHeroes(*world);
        for (std::size_t i = 0; i < heroes.size(); ++i)
            placeActorAtNamedPoint(*world, *heroes[i], campaign->area, static_cast<std::int64_t>(i), 0);
    }
    if (campaign != nullptr && !campaign->scene.empty()) HV_TRY(requestScriptlet(*world, campaign->scene));
    HV_TRY(enterLevelView(view, host.entry, false));
    host.screen->menu_open = 0;
    return {};
}

// Refused in a battle and without a view; a failure is logged, the game goes on.
void saveGame(GameView& view, MenuHost& host, std::uint64_t slot) {
    state::ScreenState& screen = *host.screen;
    if (!view.view_loaded || !view.world) return closeWithCue(screen);
    // Either sign is enough: a combat level refuses the save even while no battle is running.
    if (view.world->inBattle || (view.world->level_object != nullptr &&
                                 script::runtime::isCombatLevel(view.world->level_object->cls))) {
        if (host.hud) view.world->notice = "Cannot save during a battle";
        return closeWithCue(screen);
    }
    auto written = writeSaveSlot(view, host.savesFolder, slot, screen.save_name, host.thumbnail);
    // Unlike the other endings, a failed write leaves the menu open with the typed name in place.
    if (!written) {
        // A save the writer refused was warned about by the writer.
        if (written.error() != Error::BadSave) logWarningf("save: ", errorName(written.error()));
        return;
    }
    // A successful result holding false means that there is no folder to write to, which is not
    // treated as an error.
    if (!*written) {
        logWarningf("save: no saves folder");
        return closeWithCue(screen);
    }
    if (host.hud) view.world->notice = "Game saved";
    // Read again after the write so that the list includes the new save.
    loadSaveSlotList(screen, host.savesFolder, host.renderer);
    closeWithCue(screen);
}

void loadSlot(GameView& view, MenuHost& host, std::uint64_t slot) {
    Status loaded = loadGame(view, host.datFolder, host.savesFolder, slot);
    // The view is entered here only when loading left a World that is not shown yet.
    if (loaded && view.world && !view.view_loaded) loaded = enterLevelView(view, host.entry, false);
    if (!loaded) logLoadError(loaded.error());
    // Runs after a failure too: if a level is still shown the menu closes over it, otherwise the
    // main menu opens.
    leaveMenu(view, *host.screen);
}

// Has two routes. On a combat level the same level is started again; elsewhere the battle kept in
// battle_return is started from its snapshot. Both carry the party in through party_carry.
Status retryBattle(GameView& view, MenuHost& host) {
    if (view.world && view.world->level_object != nullptr &&
        script::runtime::isCombatLevel(view.world->level_object->cls)) {
        closeLevelView(view);
        // Copied, because the name belongs to the World that switchLevel is about to replace.
        const std::string level = view.world->level_name;
        // Sets the revealed immunities back to the snapshot's, so that what the lost attempt
        // revealed does not stay known.
        if (view.battle_return.present) takeMasks(view, view.battle_return.snapshot);
        LevelStartRequest request;
        request.carried = view.party_carry.get();
        request.startFlag = 1;
        HV_TRY(switchLevel(view, host.datFolder, level, std::move(request)));
        return enterLevelView(view, host.entry, false);
    }
    // A World with no kept battle has nothing to retry and counts as success; having no World at
    // all is an error.
    if (view.world && !view.battle_return.present) return {};
    if (!view.world) return Error::NoWorld;
    // Kept across the reset: the battle to start, the party carried into it.
    const std::string battle = view.battle_return.battle;
    std::shared_ptr<PartyCarry> carry = view.party_carry;
    // Moved out before the view is closed and reset, and put back afterwards, because the reset
    // would otherwise take it along.
    BattleReturn kept = std::move(view.battle_return);
    closeGameView(view);
    // The view needs two snapshots: the copy becomes the loaded one for this start, and the
    // original returns to battle_return so that a further retry still has it.
    HV_TRY_ASSIGN(state::LevelSnapshot copy, cloneSnapshot(kept.snapshot));
    resetGameView(view);
    view.battle_return = std::move(kept);
    view.party_carry = carry;
    view.loaded.snapshot = std::move(copy);
    view.loaded.present = true;
    takeMasks(view, view.loaded.snapshot);
    LevelStartRequest request;
    // The request holds a bare pointer; the local shared pointer keeps the party alive until the
    // level has started.
    request.carried = carry.get();
    request.requestedHero = std::string(view.loaded.snapshot.hero);
    request.startFlag = 1;
    HV_TRY(switchLevel(view, host.datFolder, battle, std::move(request)));
    return enterLevelView(view, host.entry, false);
}

}  // namespace

// Clears cursors, scrolls, the chosen slot and the typed name, so nothing from an earlier visit
// shows. The previous page is set to the new one as well.
void openMenuPage(state::ScreenState& screen, state::MenuScreen page, bool fromGame) {
    screen.menu_open = 1;
    screen.cursors = {};
    screen.scrolls = {};
    screen.selected_slot = 0;
    screen.save_name.clear();
    screen.typing = 0;
    screen.from_game = fromGame ? 1 : 0;
    screen.previous_screen = page;
    screen.menu_screen = page;
}

// The place in the list is cast straight to the action, so the order must match the MenuAction
// values: "save" at place 5 becomes action 5. An unknown name gives no value, which differs from
// the valid action "none".
std::optional<MenuAction> menuActionNamed(std::string_view name) {
    static constexpr std::string_view kNames[] = {"none", "new_game", "close_menu", "main_menu",
                                                  "quit", "save",     "load",       "retry"};
    for (std::size_t i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i]) return static_cast<MenuAction>(i);
    return std::nullopt;
}

// Only a new game returns its failure to the caller; failures of save, load and retry are logged.
// The slot is read by save and load alone.
Status runMenuAction(GameView& view, MenuHost& host, std::uint64_t slot, MenuAction action) {
    if (host.screen == nullptr) return {};
    state::ScreenState& screen = *host.screen;
    switch (action) {
    case MenuAction::none:
        return {};
    case MenuAction::new_game:
        return newGame(view, host);
    case MenuAction::close_menu:
        screen.menu_open = 0;
        return {};
    case MenuAction::main_menu:
        closeGameView(view);
        openMainMenu(screen);
        return {};
    case MenuAction::quit:
        if (host.quit != nullptr) *host.quit = true;
        return {};
    case MenuAction::save:
        saveGame(view, host, slot);
        return {};
    case MenuAction::load:
        loadSlot(view, host, slot);
        return {};
    case MenuAction::retry:
        // With no view shown there is no battle to retry, so the main menu opens instead.
        if (!view.view_loaded) {
            openMainMenu(screen);
            return {};
        }
        if (Status retried = retryBattle(view, host); !retried) logRetryError(retried.error());
        // Follows a failed retry as well; whether a view is still loaded then decides between
        // closing the menu and opening the main one.
        leaveMenu(view, screen);
        return {};
    }
    return {};
}

// The confirmation is dropped first and the game over state cleared before the action runs.
// Without a way to drop it, the answer is ignored.
Status answerConfirmation(GameView& view, MenuHost& host, bool yes) {
    if (host.dropConfirmation == nullptr) return {};
    host.dropConfirmation(host.confirmationContext);
    if (view.view_loaded && view.world) view.world->game_over = state::GameOver{};
    if (host.playUiSound != nullptr) host.playUiSound(host.soundContext, clickCue());
    // Neither of these two actions reads the slot, so 0 is only a filler.
    return runMenuAction(view, host, 0, yes ? MenuAction::retry : MenuAction::main_menu);
}

}  // namespace halvren::world
