/*
 * Finds which panel button a point hits, tells whether a button is enabled, and carries out
 * defending, changing weapon and switching attack mode. The hit test and the give button's centre
 * read the same rule rows, shifted down by panelTop. battleButtonEnabled goes by the World's
 * selected hero name, while the actions go by the battle's selection index. Defending and changing
 * weapon end by rebuilding reach and aim, which depend on what they changed. The list scroll is
 * remembered per actor name in the UI state.
 */
#include "battle/controls/battle_panel.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "battle/controls/battle_walk.h"
#include "battle/attack/shot_effects.h"
#include "battle/turns/turn_calls.h"
#include "combat/ai/fighter_facts.h"
#include "core/abilities/fighter_setup.h"
#include "core/hooks/engine_services.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/menu_rows.h"
#include "script/runtime/runtime.h"
#include "world/state/world.h"

namespace halvren::battle {

using script::runtime::ScriptObject;

namespace {

constexpr std::int32_t kFemale = 1;


// Gives null without a runtime, when the selected name has no object, or when that object is not
// an actor, so callers may use the result's engine record without a test.
ScriptObject* selectedActor(world::state::World& world) {
    if (!world.runtime) return nullptr;
    ScriptObject* actor = script::runtime::objectByName(*world.runtime, world.selected_hero);
    if (actor == nullptr || actor->engine == nullptr || actor->engine->kind != world::state::ObjectKind::actor) return nullptr;
    return actor;
}

state::FighterSlot* slotOf(state::BattleState& battle, const ScriptObject& object) {
    for (state::FighterSlot& slot : battle.fighters)
        if (slot.object == &object) return &slot;
    return nullptr;
}

std::int32_t panelIntVar(ScriptObject& object, script::runtime::VarNameCache& cache, std::string_view name) {
    const script::runtime::VarSlot* slot = script::runtime::cachedObjectVariable(object, cache, name);
    // A missing variable reads as 0, so an actor without a gender is not kept from pushing.
    return slot != nullptr ? script::valueAsInt(slot->value) : 0;
}

bool scriptVisible(const ScriptObject& object) {
    return object.active != 0 && object.engine != nullptr && object.engine->drawn != 0;
}

}  // namespace

HudLayout hudLayout() {
    HudLayout rows = rules::extraRows<rules::PanelPlaceRow>();
    // Both users of the layout go through here, so a row past the limit can neither be hit nor
    // give a centre.
    rows.count = std::min(rows.count, kPanelRowsConsidered);
    return rows;
}

PanelHit battleButtonAt(float x, float y) {
    for (const rules::PanelPlaceRow& row : hudLayout()) {
        const rules::PanelRect& r = row.rect;
        // All four edges count as inside, so on an edge two buttons share, the earlier row wins.
        // With panelTop at 600, a rectangle from 4 to 24 is hit from y 604 to 624.
        if (r.left <= x && x <= r.right && r.top + rules::panelTop <= y && y <= r.bottom + rules::panelTop)
            return {static_cast<std::uint8_t>(row.button), true};
    }
    return {};
}

FramePoint giveButtonCentre() {
    // The centre is in screen terms like the hit test: 10 to 50 across and 4 to 24 down with
    // panelTop at 600 gives (30, 614).
    for (const rules::PanelPlaceRow& row : hudLayout())
        if (static_cast<std::uint8_t>(row.button) == kGiveButton)
            return {(row.rect.left + row.rect.right) / 2.0f, (row.rect.top + row.rect.bottom) / 2.0f + rules::panelTop};
    return {};
}

bool battleButtonEnabled(world::state::World& world, std::uint8_t id) {
    ScriptObject* actor = selectedActor(world);
    if (actor == nullptr) return false;
    // Portraits are settled before the battle is looked at, so a busy battle or another phase does
    // not disable them. Past this test the subtraction cannot wrap below zero.
    if (id >= kFirstPortraitButton) {
        const std::vector<ScriptObject*> party = core::partyHeroes(world);
        const std::size_t place = id - kFirstPortraitButton;
        return place < party.size() && scriptVisible(*party[place]);
    }
    if (id == 8 || id == 9) return true;
    // Outside a battle only buttons 0 to 3 work, besides 8, 9 and the portraits handled above.
    if (!world.inBattle || world.battle == nullptr) return id <= 3;
    state::BattleState& battle = *world.battle;
    const bool mayAct = !battle.busy() && battle.phase == state::BattlePhase::player;
    const state::FighterSlot* slot = slotOf(battle, *actor);
    // An actor with no slot in the battle counts as not having acted.
    const bool fresh = slot == nullptr || !slot->done;
    static script::runtime::VarNameCache genderCell;
    switch (id) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5: return mayAct && fresh;
    case kPushButton: return mayAct && fresh && actor->engine->can_push != 0 && panelIntVar(*actor, genderCell, "gender") != kFemale;
    // Unlike the cases above, this one stays enabled after the fighter has acted.
    case 7: return mayAct;
    default: return true;  // turn and the unused ids
    }
}

// The index is checked against the list each time. The pointer must not be kept across anything
// that may grow the list.
state::FighterSlot* selectedSlot(state::BattleState& battle) {
    if (!battle.selection.set || battle.selection.fighter >= battle.fighters.size()) return nullptr;
    return &battle.fighters[battle.selection.fighter];
}

void defendSelected(state::BattleState& battle, world::state::World& world) {
    if (battle.phase != state::BattlePhase::player || battle.busy()) return;
    state::FighterSlot* slot = selectedSlot(battle);
    if (slot == nullptr || slot->done || slot->gone || slot->freezeTurns > 0 || slot->sleepTurns > 0) return;
    slot->defend = 1;
    slot->done = true;
    // Defending is an action like any other, so it counts one turn off the rage.
    if (slot->rageTurns > 0) --slot->rageTurns;
    battle.aim_armed = false;
    // Uses up the whole walk, so the reach built below offers a defender no further movement.
    slot->walked = static_cast<float>(walkRangeThisTurn(*slot));
    if (slot->object != nullptr && slot->object->engine != nullptr) {
        slot->object->engine->stance = kDefendStance;
        slot->object->engine->current_animation.clear();
        if (const auto start = core::engineServices().startIdleAnim; start != nullptr) start(world, *slot->object);
    }
    buildReachAndAim(battle, world);
}

void nextWeaponOfSelected(state::BattleState& battle, world::state::World& world) {
    // The weapon stays fixed while countering; in other phases a fighter that has acted may still
    // change it.
    if (battle.phase == state::BattlePhase::counter) return;
    state::FighterSlot* slot = selectedSlot(battle);
    if (slot == nullptr || slot->object == nullptr) return;
    const combat::HeldWeapons weapons = combat::ai::listHeldWeapons(world, *slot);
    const std::size_t count = weapons.size();
    if (count == 0) return;
    // A weapon that is not in the list leaves next at 0, the first held one. Otherwise the choice
    // wraps round: with three weapons, index 2 gives (2 + 1) % 3 = 0.
    std::size_t next = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (weapons.items[i] == slot->weapon) next = (i + 1) % count;
    slot->weapon = weapons.items[next];
    equipItem(world, *slot->object, *weapons.items[next]);
    // Rebuilt last, once the slot and the object both have the new weapon.
    buildReachAndAim(battle, world);
}

Status toggleAttackMode(world::state::PlayView& view, state::BattleState& battle, world::state::World& world) {
    // In the counter phase the button ends the side's turn instead and leaves the attack mode
    // alone.
    if (battle.phase == state::BattlePhase::counter) return switchTurnSide(battle, world);
    // With the aim armed, the first press only drops the aim; it takes a second one to change the
    // mode.
    if (battle.aim_armed) {
        battle.aim_armed = false;
        return {};
    }
    view.attack_mode = view.attack_mode != 0 ? 0 : 1;
    return {};
}

void restoreListScroll(world::state::GameUiState& ui, world::state::World& world) {
    // Set first, so an actor without a stored row, or no actor at all, starts at the top of the
    // list.
    ui.quick_list.first_row = 0;
    const ScriptObject* actor = selectedActor(world);
    if (actor == nullptr) return;
    for (const auto& [name, row] : ui.list_rows)
        if (text::equalsNoCase(name, actor->name)) ui.quick_list.first_row = row;
}

void storeListScroll(world::state::GameUiState& ui, world::state::World& world, std::uint32_t row) {
    ui.quick_list.first_row = row;
    const ScriptObject* actor = selectedActor(world);
    if (actor == nullptr) return;
    // An existing entry is overwritten and the function returns, so a name that differs only in
    // case does not get a second row.
    for (auto& [name, kept] : ui.list_rows)
        if (text::equalsNoCase(name, actor->name)) {
            kept = row;
            return;
        }
    ui.list_rows.emplace_back(std::string(actor->name), row);
}

}  // namespace halvren::battle
