/*
 * Turns a button release on the battle panel into its effect. handleBattleMenuClick finds the
 * button under the point, clears the armed state and goes on when that same button was armed and
 * is enabled. Portraits go to clickHeroPortrait, the other buttons to a switch whose helpers
 * toggle the short list, the skills panel and the hero panel. A portrait click first tries to use
 * a held item, then to give an item, and otherwise selects the hero.
 */
#include "world/interact/battle_menu.h"

#include "battle/controls/battle_panel.h"
#include "battle/turns/turn_calls.h"
#include "core/abilities/fighter_setup.h"
#include "rules/rows/menu_rows.h"
#include "world/interact/click_support.h"
#include "world/interact/hero_selection.h"
#include "world/interact/hook_calls.h"
#include "world/interact/hud_items.h"
#include "world/interact/inventory_screen.h"
#include "world/interact/item_actions.h"
#include "world/interact/world_clicks.h"
#include "world/state/effects/popup_texts.h"
#include "world/state/effects/windows_row.h"

namespace halvren::world {

using script::runtime::ScriptObject;

namespace {

// The values are the ids battleButtonAt reports, so they must stay in step with the panel's
// layout.
enum Button : std::uint8_t {
    kInventory = 0, kGive = 1, kHand = 2, kShortList = 3, kPush = 4, kDefend = 5, kTurn = 6, kEndTurn = 7,
    kSkills = 8, kStats = 9,
};

bool inBattle(const state::World& world) { return world.inBattle && world.battle != nullptr; }

// The short list opens in give or list mode, or closes when pressed again in its mode.
void toggleShortList(state::PlayView& view, state::World& world, bool give) {
    state::GameUiState& ui = view.game_ui;
    state::QuickItemList& list = ui.quick_list;
    // Pressing the button of the other mode keeps the list open and changes its mode: give while
    // the plain list shows turns give_mode to 1.
    if (list.open != 0 && (list.give_mode != 0) == give) {
        list.open = 0;
        return;
    }
    list.open = 1;
    list.give_mode = give ? 1 : 0;
    battle::restoreListScroll(ui, world);
    // Opening the list hides the skills panel without the slide-out sound that toggleSkillsPanel
    // queues.
    view.skills_panel.shown = 0;
}

void toggleSkillsPanel(state::PlayView& view, state::World& world) {
    state::PanelText& panel = view.skills_panel;
    if (panel.shown != 0) {
        panel.shown = 0;
        queueUiSound(world, UiSound::slide_out);
        return;
    }
    const rules::RowVec2 at = state::windowsRow().skills.at;
    state::startPanelText(panel, at.x, at.y, world.selected_hero);
    queueUiSound(world, UiSound::slide_in);
}

// The stats button's window is the hero panel.
void toggleStatsPopup(state::PlayView& view, state::World& world) {
    state::HeroPanelState& panel = view.game_ui.hero_panel;
    // A panel shown for a level-up cannot be toggled away with the button.
    if (panel.level_up != 0) return;
    // A panel that is shown but no longer sliding in is opened again rather than closed.
    if (panel.shown != 0 && panel.sliding_in != 0) {
        closeHeroPanelState(panel);
        queueUiSound(world, UiSound::slide_out);
        return;
    }
    const rules::RowVec2 at = state::windowsRow().stats.at;
    openHeroPanelState(panel, at.x, at.y, world.selected_hero, false, 0);
    queueUiSound(world, UiSound::slide_in);
}

// Reads world.battle without a check, so call it only once inBattle has held.
battle::state::FighterSlot* slotOf(state::World& world, const ScriptObject& object) {
    for (battle::state::FighterSlot& slot : world.battle->fighters)
        if (slot.object == &object) return &slot;
    return nullptr;
}

}  // namespace

Status handleBattleMenuClick(state::PlayView& view, state::World& world, const PanelClickTargets& targets, float x,
                             float y) {
    // Returns before the armed state is touched, so a button armed during the counter phase stays
    // armed.
    if (inBattle(world) && world.battle->phase == battle::state::BattlePhase::counter) return {};
    const battle::PanelHit hit = battle::battleButtonAt(x, y);
    if (!hit.found) return {};
    state::PanelButtonState& pressed = view.game_ui.pressed;
    // Compared before the reset below, which would otherwise wipe the id that was armed. Pressing
    // one button and releasing over another therefore does nothing but disarm.
    const bool armed = pressed.on != 0 && pressed.id == hit.id;
    pressed = {};
    if (!armed || hit.id == kHand || !battle::battleButtonEnabled(world, hit.id)) return {};
    queueUiSound(world, UiSound::select);
    // Portrait ids start at kFirstPortraitButton and run on from there, so they are sorted out
    // before the switch over the fixed buttons.
    if (hit.id >= battle::kFirstPortraitButton) return clickHeroPortrait(view, world, targets, x, y);
    switch (hit.id) {
    case kInventory:
        if (targets.inventoryScreen) openInventoryScreen(view.inventory, world);
        return {};
    case kGive:
        // The click sound has already been queued when a selected actor without hands is turned
        // away; with no selected actor the list still opens.
        if (ScriptObject* actor = selectedActor(world); actor != nullptr && hasNoHands(*actor)) return {};
        toggleShortList(view, world, true);
        return {};
    case kShortList: toggleShortList(view, world, false); return {};
    case kPush: view.push_mode = view.push_mode != 0 ? 0 : 1; return {};
    case kDefend:
        if (inBattle(world)) battle::defendSelected(*world.battle, world);
        return {};
    case kEndTurn:
        if (inBattle(world)) return battle::switchTurnSide(*world.battle, world);
        return {};
    case kSkills: toggleSkillsPanel(view, world); return {};
    case kStats: toggleStatsPopup(view, world); return {};
    default: return {};  // the turn button and the unused ids
    }
}

Status clickHeroPortrait(state::PlayView& view, state::World& world, const PanelClickTargets& targets, float x, float y) {
    const battle::PanelHit hit = battle::battleButtonAt(x, y);
    // The id is tested again because this function can be called directly, and a smaller id would
    // wrap round in the unsigned subtraction below.
    if (!hit.found || hit.id < battle::kFirstPortraitButton) return {};
    const std::vector<ScriptObject*> party = core::partyHeroes(world);
    const std::size_t place = hit.id - battle::kFirstPortraitButton;
    // A portrait place past the end of the party is ignored. The third portrait has place 2 and
    // needs at least three heroes.
    if (place >= party.size()) return {};
    ScriptObject& hero = *party[place];
    if (view.held_item != nullptr) {
        ScriptObject* actor = selectedActor(world);
        if (actor == nullptr) return {};
        // In battle the item goes through the medicine hook, aimed at the tile of the hero's
        // fighter slot. A hero without a slot, or no hook set, leaves the item in hand.
        if (inBattle(world)) {
            const battle::state::FighterSlot* slot = slotOf(world, hero);
            const auto useMedicine = battleClickHooks().useMedicine;
            if (slot == nullptr || useMedicine == nullptr) return {};
            HV_TRY_ASSIGN(const std::uint8_t used, useMedicine(world, *view.held_item, {slot->tileX, slot->tileY}));
            // The item leaves the hand only when the hook reports it used; other answers keep it
            // held for another try.
            if (used == kMedicineUsed) view.held_item = nullptr;
            return {};
        }
        HV_TRY_ASSIGN(const ItemUseOutcome outcome, useItemOnFighter(world, actor, hero, *view.held_item));
        if (outcome == ItemUseOutcome::done) view.held_item = nullptr;
        return {};
    }
    if (view.give_item != nullptr) return giveItemToHero(view, world, hero);
    if (!canSelectHero(world, hero)) return {};
    selectHeroByName(world, hero.name);
    // Panels that are already open are restarted for the new hero, since they were opened with the
    // former one's name. A level-up panel is left as it is.
    const rules::WindowsRow& windows = state::windowsRow();
    if (view.skills_panel.shown != 0)
        state::startPanelText(view.skills_panel, windows.skills.at.x, windows.skills.at.y, hero.name);
    state::HeroPanelState& panel = view.game_ui.hero_panel;
    if (panel.shown != 0 && panel.sliding_in != 0 && panel.level_up == 0)
        openHeroPanelState(panel, windows.stats.at.x, windows.stats.at.y, hero.name, false, 0);
    if (targets.follow != nullptr) *targets.follow = 1;
    return {};
}

}  // namespace halvren::world
