/*
 * Sets the world's selected hero and, in a battle, the current fighter with it. selectHeroByName
 * filters by actor and party, then either passes the hero to selectBattleFighter or asks the
 * script's veto, which is not asked in a battle.
 */
#include "world/interact/hero_selection.h"

#include <string>

#include "battle/controls/reach_aim.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_orders.h"
#include "world/interact/click_support.h"
#include "world/state/object_tests.h"

namespace halvren::world {

void selectBattleFighter(battle::state::BattleState& battle, state::World& world, script::runtime::ScriptObject& hero) {
    if (battle.phase == battle::state::BattlePhase::counter) return;
    for (std::size_t i = 0; i < battle.fighters.size(); ++i) {
        const battle::state::FighterSlot& slot = battle.fighters[i];
        // Fighters are matched by object identity, and the slot's index is what the selection
        // stores.
        if (slot.object != &hero) continue;
        if (slot.side != battle::state::kHeroSide || slot.gone || slot.dead) return;
        if (script::runtime::outsidePartyValue(hero) != 0) return;
        // Selection and name are set first, so the reach, aim and focus calls already see the new
        // fighter.
        battle::state::selectFighter(battle.selection, static_cast<std::uint16_t>(i));
        world.selected_hero = std::string(hero.name);
        battle::buildReachAndAim(battle, world);
        focusFighter(battle, world, static_cast<std::uint16_t>(i), true);
        return;
    }
}

void selectHeroByName(state::World& world, std::string_view name) {
    if (!world.runtime) return;
    script::runtime::ScriptObject* hero = script::runtime::objectByName(*world.runtime, name);
    // isActor has to answer false for null, because the second test dereferences the hero.
    if (!state::isActor(hero) || script::runtime::outsidePartyValue(*hero) == 1) return;
    if (world.inBattle && world.battle != nullptr) {
        world.selected_hero = std::string(hero->name);
        selectBattleFighter(*world.battle, world, *hero);
    } else {
        if (!script::runtime::heroCanSelect(*world.runtime, *hero)) return;
        world.selected_hero = std::string(hero->name);
    }
    queueUiSound(world, UiSound::select);
}

}  // namespace halvren::world
