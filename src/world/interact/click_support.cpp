/*
 * Answers the questions click handlers ask before they act, and queues sounds and box openings on
 * the World. selectedActor resolves the selected name, and clickingHero narrows that to party
 * members. The tests read World state without changing it, except actingHeroBusy, which also
 * releases a hero that has finished. Queued work is left in World fields for other code to pick
 * up.
 */
#include "world/interact/click_support.h"

#include <string>

#include "base/memory_boundary.h"
#include "rules/rows/extra_store.h"
#include "rules/rows/ui_rows.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "world/tick/actor_orders.h"

namespace halvren::world {

using script::runtime::ScriptObject;

ScriptObject* selectedActor(state::World& world) {
    if (world.selected_hero.empty() || !world.runtime) return nullptr;
    // The selection is kept as a name and looked up on each call, so a name that no longer leads
    // to an object gives none instead of a stale pointer.
    ScriptObject* object = script::runtime::objectByName(*world.runtime, world.selected_hero);
    if (object == nullptr || object->engine == nullptr || object->engine->kind != state::ObjectKind::actor) return nullptr;
    return object;
}

bool canSelectHero(state::World& world, ScriptObject& hero) {
    // The combat level test comes first, so the script handler is not asked there and cannot
    // refuse the hero.
    if (world.level_object != nullptr && script::runtime::isCombatLevel(world.level_object->cls)) return true;
    // No runtime, no handler to veto.
    return !world.runtime || script::runtime::heroCanSelect(*world.runtime, hero);
}

void queueUiSound(state::World& world, std::string_view name) {
    (void)withMemoryBoundary([&]() -> Status {
        // The append can run out of memory; the boundary turns that into a Status, which is
        // discarded so that a lost sound does not stop the click.
        world.sound_queue.push_back({std::string(name), 0.0f, 0.0f, 0, 0});
        return {};
    });
}

std::string_view uiSoundName(UiSound sound) {
    // With no current row each name starts out empty, which leads to the built-in name. An empty
    // setting within a row does the same, so a setting cannot silence a sound by being empty.
    const rules::UiSoundsRow* row = rules::currentExtraRow<rules::UiSoundsRow>();
    std::string_view name;
    std::string_view fallback;
    switch (sound) {
    case UiSound::select: name = row ? row->selectHero : ""; fallback = "selecthero"; break;
    case UiSound::loot_check: name = row ? row->itemSelect : ""; fallback = "invselect"; break;
    case UiSound::take: name = row ? row->takeItems : ""; fallback = "takeitems1"; break;
    case UiSound::give: name = row ? row->give : ""; fallback = "invgive"; break;
    case UiSound::walk_ok: name = row ? row->walkOk : ""; fallback = "setway"; break;
    case UiSound::walk_bad: name = row ? row->walkBad : ""; fallback = "setway-wrong"; break;
    case UiSound::safe_key: name = row ? row->safeKey : ""; fallback = "safekey"; break;
    case UiSound::item_choose: name = row ? row->itemChoose : ""; fallback = "Itemchoose"; break;
    case UiSound::item_put: name = row ? row->itemPut : ""; fallback = "Itemput"; break;
    case UiSound::weapons_tab: name = row ? row->weaponsTab : ""; fallback = "invbuttonweapons"; break;
    case UiSound::items_tab: name = row ? row->itemsTab : ""; fallback = "invbuttonitems"; break;
    case UiSound::keys_tab: name = row ? row->keysTab : ""; fallback = "invbuttonkeys"; break;
    case UiSound::set_points: name = row ? row->setPoints : ""; fallback = "upgrade_setpoints"; break;
    case UiSound::slide_in: name = row ? row->menuSlideIn : ""; fallback = "battle_menuslide_in"; break;
    case UiSound::slide_out: name = row ? row->menuSlideOut : ""; fallback = "battle_menuslide_out"; break;
    case UiSound::menu_open: name = row ? row->menuOpen : ""; fallback = "menu1"; break;
    case UiSound::click: name = row ? row->click : ""; fallback = "click"; break;
    case UiSound::keyboard: name = row ? row->keyboard : ""; fallback = "keyboard"; break;
    case UiSound::inventory_open: name = row ? row->inventoryOpen : ""; fallback = "menu_open"; break;
    case UiSound::inventory_close: name = row ? row->inventoryClose : ""; fallback = "menu_close"; break;
    }
    return name.empty() ? fallback : name;
}

void queueUiSound(state::World& world, UiSound sound) { queueUiSound(world, uiSoundName(sound)); }

void queueBoxOpening(state::World& world, ScriptObject& box, ScriptObject& hero) {
    // Overwrites an opening that is still pending, as there is room for one. Callers can test
    // actingHeroBusy first, which reports a pending opening while an acting hero is set.
    world.box_opening = {&box, &hero, state::kBoxOpeningCountdown};
    world.box_opening_pending = 1;
}

bool clicksBlocked(const state::World& world) {
    return world.gui_disabled != 0 || world.scriptlet_run.running != 0 || world.dialog_line.shown != 0;
}

ScriptObject* clickingHero(state::World& world) {
    ScriptObject* hero = selectedActor(world);
    // The engine record needs no null test here, because selectedActor returns no object without
    // one.
    return hero != nullptr && hero->engine->in_party != 0 ? hero : nullptr;
}

bool inWalkPath(const ScriptObject& hero) {
    if (hero.engine == nullptr) return false;
    const state::WalkRoute& route = hero.engine->walk_route;
    const std::uint64_t at = route.nextPoint;
    // Both neighbours must exist: at 0 there is no previous point, and at the size or beyond there
    // is no current tag. With 5 tags and nextPoint 3, tags 2 and 3 are checked.
    if (at == 0 || at >= route.linkTags.size()) return false;
    return route.linkTags[at - 1].present != 0 && route.linkTags[at].present != 0;
}

bool actingHeroBusy(state::World& world) {
    ScriptObject* acting = world.acting_hero;
    if (acting == nullptr) return false;
    // An acting hero without an engine record counts as idle, so it cannot block clicks through
    // its own movement.
    const bool idle = acting->engine == nullptr || isActorIdle(*acting->engine);
    // Even an idle hero stays busy while one of these is open or queued, since that work may still
    // concern it.
    if (!idle || world.loot_screen.open != 0 || world.safe_target != nullptr || world.box_opening_pending != 0 ||
        !world.requested_scriptlets.empty())
        return true;
    // A side effect of the question: once nothing is left to wait for, the acting hero is released
    // and later calls return at the first test.
    world.acting_hero = nullptr;
    return false;
}

}  // namespace halvren::world
