/*
 * Keeps the inventory screen's state for one World and puts the hero's stance right when the
 * screen closes. Opening stores the World, the hero's place in the party and the item in its hand.
 * Closing looks that place up in a freshly built party list, so the place is checked against the
 * list's size both times. The stance is then chosen from the weapon in hand, and the idle
 * animation is started after it.
 */
#include "world/interact/inventory_screen.h"

#include "base/text.h"
#include "battle/controls/battle_walk.h"
#include "battle/state/battle_state.h"
#include "core/abilities/fighter_setup.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/item_places.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_anim.h"
#include "core/item_queries.h"

namespace halvren::world {

using script::runtime::ScriptObject;

namespace {

constexpr std::uint8_t kOutsideStance = 0;
using battle::kBattleStance;

ScriptObject* itemInHand(state::World& world, ScriptObject& hero) {
    return core::findItemAt(world.runtime->objects, hero, script::runtime::kHandPlace);
}

// True for a hero whose slot in the running battle has its defend mark set; restoreHeroStance then
// leaves the stance alone.
bool defendingFighter(const state::World& world, const ScriptObject& hero) {
    if (!world.inBattle || world.battle == nullptr) return false;
    for (const battle::state::FighterSlot& slot : world.battle->fighters)
        if (slot.object == &hero) return slot.defend != 0;
    return false;
}

bool isHandStance(std::uint8_t stance) { return stance == 0 || stance == 1 || stance == 7 || stance == 8; }

}  // namespace

void openInventoryScreen(state::InventoryScreen& screen, state::World& world) {
    screen.open = 1;
    screen.world = &world;
    screen.dragged = nullptr;
    screen.hovered = -1;
    screen.drag_from = -1;
    const std::vector<ScriptObject*> party = core::partyHeroes(world);
    screen.hero_place = 0;
    // A name that matches nobody leaves place 0, and with several matches the last one wins.
    for (std::size_t i = 0; i < party.size(); ++i)
        if (text::equalsNoCase(party[i]->name, world.selected_hero)) screen.hero_place = static_cast<std::uint32_t>(i);
    // An empty party gives no hand item instead of indexing past the list.
    screen.hand_item = screen.hero_place < party.size() ? itemInHand(world, *party[screen.hero_place]) : nullptr;
}

void closeInventoryScreen(state::InventoryScreen& screen, state::World& world) {
    // On another World the stored place and dragged item do not belong here, so they are forgotten
    // without being written to.
    if (screen.world == &world) {
        if (screen.open != 0) {
            const std::vector<ScriptObject*> party = core::partyHeroes(world);
            if (screen.hero_place < party.size()) restoreHeroStance(world, *party[screen.hero_place]);
        }
        if (screen.dragged != nullptr) script::runtime::setPlaceValue(*screen.dragged, script::runtime::kBackpackPlace);
    } else {
        screen.world = &world;
        screen.hand_item = nullptr;
    }
    screen.dragged = nullptr;
    screen.drag_from = -1;
    screen.pressed = {};
    screen.open = 0;
}

void restoreHeroStance(state::World& world, ScriptObject& hero) {
    state::WorldObject* record = hero.engine;
    if (record == nullptr || defendingFighter(world, hero)) return;
    record->stance_restart = 1;
    // Other stances skip this reset and go to setFighterStance as they are.
    if (isHandStance(record->stance)) {
        const bool combat = world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls);
        record->stance = combat ? kBattleStance : kOutsideStance;
    }
    ScriptObject* hand = itemInHand(world, hero);
    ScriptObject* weapon = hand != nullptr && hand->engine != nullptr && hand->engine->kind == state::ObjectKind::weapon ? hand : nullptr;
    battle::setFighterStance(world, world.level_object, hero, weapon);
    if (record->stance_restart != 0 && record->current_animation.empty()) startIdleAnim(world, hero);
    startIdleAnim(world, hero);
}

}  // namespace halvren::world
