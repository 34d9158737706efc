/*
 * Finds the text for the hovered HUD button and the cursor frame for the pointer. The text comes
 * from the hero for a portrait button, from an item for the hand button when one has a label, and
 * otherwise from the layout row's hint key looked up in the text table. The cursor comes from a
 * chain of early returns, so the order of the tests is their priority. Each of the two resets its
 * field in the shared GameUiState before it can return, so nothing from the previous call stays
 * behind.
 */
#include "ui/hud/hud_layout.h"

#include "battle/controls/tile_placement.h"
#include "core/abilities/fighter_setup.h"
#include "rules/rows/game_rows.h"
#include "rules/rules.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "ui/ui_text_keys.h"
#include "world/interact/object_vars.h"
#include "world/state/item_kinds.h"

namespace halvren::ui {

namespace {

using script::runtime::ScriptObject;

constexpr std::int32_t kPartyPlace = 200;
// A screen y: it is compared with the raw pointer, before the conversion to a background point, so
// the strip's edge stays put whatever part of the background is in view.
constexpr float kLayoutStripTop = 400.0f;

constexpr std::uint64_t kPushCursor = 5;
constexpr std::uint64_t kUseCursor = 2;
constexpr std::uint64_t kHealCursor = 6;
constexpr std::uint64_t kGiveCursor = 3;
constexpr std::uint64_t kExitCursor = 4;
constexpr std::uint64_t kOutOfRangeCursor = 7;
// The aim percentage adds one frame per full ten: 45 percent gives 6 + 4 = frame 10.
constexpr std::uint64_t kFirstRangeCursor = 6;

ScriptObject* selectedActor(world::state::World& world) {
    if (!world.runtime) return nullptr;
    ScriptObject* hero = script::runtime::objectByName(*world.runtime, world.selected_hero);
    return hero != nullptr && hero->engine != nullptr && hero->engine->kind == world::state::ObjectKind::actor ? hero
                                                                                                               : nullptr;
}

// Both halves matter: chooseCursorKind dereferences world.battle on the strength of this test, and
// the flag alone would not guarantee the pointer.
bool battleRunning(const world::state::World& world) { return world.inBattle && world.battle != nullptr; }

}  // namespace

// When several weapons lie in the stash, list order decides and disabled ones are passed over. The
// result points into the list's own object, so it must not outlive it.
ScriptObject* firstPartyStashWeapon(core::ObjectList objects) {
    for (const auto& held : objects) {
        ScriptObject& object = *held;
        if (object.engine == nullptr || object.engine->kind != world::state::ObjectKind::weapon ||
            object.engine->disabled != 0)
            continue;
        if (core::ownerText(object).empty() && core::placeValue(object) == kPartyPlace) return &object;
    }
    return nullptr;
}

std::optional<std::string_view> hudHoverText(world::state::GameUiState& ui, world::state::World& world,
                                             const classic::ClassicTextTable* table) {
    ui.hover_suffix.length = 0;
    if (ui.hovered.on == 0 || !world.runtime || !battle::battleButtonEnabled(world, ui.hovered.id)) return std::nullopt;
    const std::uint8_t id = ui.hovered.id;
    if (id >= battle::kFirstPortraitButton) {
        const std::vector<ScriptObject*> party = core::partyHeroes(world);
        const std::size_t index = id - battle::kFirstPortraitButton;
        // Portrait buttons are numbered in party order, so an id past the last hero belongs to an
        // empty place and has no text.
        if (index >= party.size()) return std::nullopt;
        ScriptObject& hero = *party[index];
        return core::textByIdIn(table, static_cast<std::uint32_t>(script::runtime::classicIdValue(hero)), hero.name);
    }
    if (id == battle::kHandButton) {
        if (ScriptObject* hero = selectedActor(world)) {
            ScriptObject* item = core::findItemAt(world.runtime->objects, *hero, script::runtime::kHandPlace);
            // With an empty hand in battle, the hand button is labelled with the stash weapon
            // instead; outside battle it falls through to its plain hint.
            if (item == nullptr && battleRunning(world)) item = firstPartyStashWeapon(world.runtime->objects);
            if (item != nullptr) {
                const std::optional<std::string_view> label = core::itemLabel(ui, *hero, *item, table);
                // An empty label does not end the search; the layout's hint for the button is
                // tried next.
                if (label && !label->empty()) return label;
            }
        }
    }
    for (const rules::PanelPlaceRow& row : hudLayout()) {
        if (static_cast<std::uint8_t>(row.button) != id) continue;
        const std::optional<std::uint32_t> text = uiTextIdByKey(row.hint);
        if (!text || table == nullptr) return std::nullopt;
        const std::string_view found = core::textByIdIn(table, *text, {});
        if (found.empty()) return std::nullopt;
        return found;
    }
    return std::nullopt;
}

std::uint64_t chooseCursorKind(world::state::World& world, const world::state::PlayView& view,
                               world::state::GameUiState& ui, const world::PointerView& pointer) {
    ui.cursor_mode = 0;
    if (battleRunning(world) && view.push_mode != 0) {
        ui.cursor_mode = 2;
        return kPushCursor;
    }
    // Items are tested before the GUI lock and the strip, so their cursor shows over the HUD too.
    if (view.held_item != nullptr) {
        ui.cursor_mode = 1;
        return core::kindValue(*view.held_item) == world::state::kMedicineItemKind ? kHealCursor : kUseCursor;
    }
    if (view.give_item != nullptr) return kGiveCursor;
    if (world.gui_disabled != 0) return 0;
    if (pointer.pointerY >= kLayoutStripTop || view.game_ui.quick_list.open != 0) return 0;
    const world::state::Vec2 point = world::backgroundPointOf(pointer);
    if (battleRunning(world)) {
        if (view.attack_mode == 0) return 0;
        const battle::TileRef tile = battle::tileAtScreenPoint(world, point.x, point.y);
        if (!tile.found) return kOutOfRangeCursor;
        // Only tiles listed as aim candidates carry a percentage; any other tile of the grid gets
        // the out-of-range frame, as does a point off the grid.
        for (const battle::state::AimTile& aim : world.battle->aim_candidates)
            if (aim.x == static_cast<std::int64_t>(tile.column) && aim.y == static_cast<std::int64_t>(tile.row))
                return kFirstRangeCursor + aim.percent / 10;
        return kOutOfRangeCursor;
    }
    if (!world.runtime) return 0;
    ScriptObject* area = world::areaAtPoint(world, point);
    if (area == nullptr || world::isLevelSwitch(*area) <= 0) return 0;
    const std::int32_t action = world::actionValue(*area);
    // The first row for this action decides: onExit rows keep the normal cursor, while an action
    // without a row still counts as an exit.
    for (const rules::ActionRow& row : rules::activeRules().view<rules::ActionRow>())
        if (row.classicId == action) return row.onExit ? 0 : kExitCursor;
    return kExitCursor;
}

}  // namespace halvren::ui
