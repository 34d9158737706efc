/*
 * Decides what a left click on the level means and starts it. In battle the click goes to the
 * installed hooks; elsewhere it may first open the verb popup and then reaches clickWorldPoint,
 * which selects a hero, passes on a held item or sends the hero walking. What happens on arrival
 * is left in pending_interaction. A new target clears the old entry first, so a refused walk
 * leaves none behind.
 */
#include "world/interact/world_clicks.h"

#include <cmath>
#include <string>

#include "base/log.h"
#include "core/abilities/fighter_setup.h"
#include "world/interact/area_actions.h"
#include "world/interact/click_support.h"
#include "world/interact/object_vars.h"
#include "world/tick/placement.h"
#include "world/interact/point_hits.h"
#include "world/interact/screen_clicks.h"
#include "world/tick/walk_to_target.h"

namespace halvren::world {

using script::runtime::ScriptObject;

namespace {

constexpr float kHeroHalfWidth = 18.0f;
constexpr float kHeroAbove = 90.0f;
constexpr float kHeroBelow = 6.0f;
constexpr float kVerbRowLeft = 8.0f;
constexpr float kVerbRowRight = 78.0f;

void setPending(state::World& world, ScriptObject* hero, ScriptObject* target, std::uint8_t kind) {
    world.pending_interaction = {hero, target, nullptr, 0, kind, 1};
}

// Another visible party hero under the point becomes the selection; answers
// whether the click ends there.
bool selectHeroAt(state::World& world, ScriptObject& selected, state::Vec2 point) {
    // The first party hero whose box holds the point decides. If that is the selected hero, or one
    // who can't be selected, the click goes on to the level and no further hero is tried.
    for (ScriptObject* hero : core::partyHeroes(world)) {
        if (hero->active == 0 || hero->engine->drawn == 0 || hero->engine->in_party == 0) continue;
        const state::Vec2 at = screenPosOf(world, *hero);
        // For a hero at (200, 300) the box runs from x 182 to 218 and from y 210 to 306, edges
        // excluded.
        if (!(std::fabs(point.x - at.x) < kHeroHalfWidth && point.y > at.y - kHeroAbove && point.y < at.y + kHeroBelow))
            continue;
        if (hero == &selected) return false;
        if (!canSelectHero(world, *hero)) return false;
        world.selected_hero = std::string(hero->name);
        queueUiSound(world, UiSound::select);
        return true;
    }
    return false;
}

// Relies on clickWorldPoint having cleared the pending interaction, since several paths here only
// walk and set none.
Result<bool> clickArea(state::World& world, ScriptObject& hero, ScriptObject& area, state::Vec2 point, std::uint8_t verb) {
    const AreaPoint named = areaTargetPoint(world, area);
    const state::Vec2 target = named.found ? named.point : point;
    const std::int32_t action = actionValue(area);
    const std::int32_t exit = isLevelSwitch(area);
    if (verb != 0) {
        HV_TRY_ASSIGN(const bool accepted, walkToTarget(world, hero, target));
        // No examine follows where the area hides it, or where the area is a level exit with
        // action -1.
        if (accepted && examineHiddenValue(area) != 1 && !(action == -1 && exit >= 1))
            setPending(world, &hero, &area, state::kExamineInteraction);
        return true;
    }
    if (action == -1 && !walkpathValue(area).empty()) {
        HV_TRY(walkToPoint(world, hero, walkpathValue(area)));
        return true;
    }
    const rules::ActionRow* row = actionRowOf(action);
    // Such an action treats the area as floor: the hero goes to the clicked point, not the area's
    // named one. Level exits are left out because they need the pending entry below.
    if (row != nullptr && row->walkClick && exit == 0) {
        HV_TRY(walkToTarget(world, hero, point));
        return true;
    }
    HV_TRY_ASSIGN(const bool accepted, walkToTarget(world, hero, target));
    if (accepted && action != 1 && exit >= 1) setPending(world, &hero, &area, state::kLevelExitInteraction);
    return true;
}

// The area's listed verbs: 0 from `action`, 1 to 3 from `action1` to `action3`.
void collectVerbs(ScriptObject& area, state::VerbPopup& popup) {
    popup.count = 0;
    for (std::uint8_t verb = 0; verb <= 3; ++verb) {
        const rules::ActionRow* row = actionRowOf(actionNumber(area, verb));
        if (row == nullptr || popup.count >= state::kVerbPopupRows) continue;
        // The entry keeps its verb number because rows can be skipped: an area with only action
        // and action2 gives two rows with verbs 0 and 2.
        popup.entries[popup.count++] = {std::string(row->name), verb};
    }
}

Status clickThenMark(state::PlayView& view, state::World& world, state::Vec2 point, std::uint8_t verb, bool mark) {
    // The click must run before the mark, which reads the walk_target_valid that the walk leaves
    // behind.
    HV_TRY_ASSIGN(const bool handled, clickWorldPoint(world, point, verb, view.held_item));
    if (!handled) return {};
    view.interaction_started = 1;
    if (mark) markClickPoint(view, world, point);
    return {};
}

}  // namespace

BattleClickHooks& battleClickHooks() {
    static BattleClickHooks hooks;
    return hooks;
}

// Replaces the whole set, so an entry left null in the new hooks is switched off even if it was
// filled before.
void setBattleClickHooks(const BattleClickHooks& hooks) { battleClickHooks() = hooks; }

Status clickWorld(state::PlayView& view, state::World& world, state::Vec2 point) {
    if (world.inBattle) {
        const BattleClickHooks& hooks = battleClickHooks();
        // A missing hook or a point off the tiles makes the click do nothing.
        if (hooks.tileAtScreenPoint == nullptr) return {};
        const std::optional<BattleTile> tile = hooks.tileAtScreenPoint(world, point);
        if (!tile) return {};
        if (view.held_item == nullptr) {
            if (hooks.clickBattleTile == nullptr) return {};
            return hooks.clickBattleTile(world, *tile, view.attack_mode != 0);
        }
        if (hooks.useMedicine == nullptr) return {};
        HV_TRY_ASSIGN(const std::uint8_t used, hooks.useMedicine(world, *view.held_item, *tile));
        // Any other result keeps the item on the cursor.
        if (used == kMedicineUsed) view.held_item = nullptr;
        return {};
    }
    if (world.play_screens != 0) return clickThenMark(view, world, point, 0, true);
    state::VerbPopup& popup = view.verb_popup;
    if (popup.open != 0) {
        // Copied because the popup is closed before its rows are tested; a click outside the rows
        // only closes it.
        const state::VerbPopup closed = popup;
        popup = {};
        for (std::uint8_t i = 0; i < closed.count; ++i) {
            const float top = closed.point.y + state::kVerbRowHeight * i;
            // A popup at x 300 takes clicks from 308 up to but not including 378. The chosen verb
            // acts at the point where the popup was opened, not at the row.
            if (point.x >= closed.point.x + kVerbRowLeft && point.x < closed.point.x + kVerbRowRight && point.y >= top &&
                point.y < top + state::kVerbRowHeight)
                return clickThenMark(view, world, closed.point, closed.entries[i].verb, false);
        }
        return {};
    }
    if (view.held_item == nullptr) {
        if (ScriptObject* area = areaAtPoint(world, point)) {
            state::VerbPopup offered;
            collectVerbs(*area, offered);
            // With a single verb there is nothing to choose, so the click goes straight on to the
            // default interaction, as it does when the interface is disabled.
            if (offered.count > 1 && world.gui_disabled == 0) {
                offered.point = point;
                offered.open = 1;
                popup = offered;
                return {};
            }
        }
    }
    return clickThenMark(view, world, point, 0, false);
}

Result<bool> clickWorldPoint(state::World& world, state::Vec2 point, std::uint8_t verb, ScriptObject*& heldItem) {
    if (clicksBlocked(world)) return false;
    ScriptObject* hero = clickingHero(world);
    if (hero == nullptr) return false;
    if (inWalkPath(*hero)) return true;
    if (actingHeroBusy(world)) return true;
    // Passed on before the pending interaction is cleared, so useItemOnPoint decides what becomes
    // of it.
    if (heldItem != nullptr) return useItemOnPoint(world, point, 0, heldItem);
    if (verb == 0 && selectHeroAt(world, *hero, point)) return true;
    world.pending_interaction = {};
    if (ScriptObject* item = groundItemAt(world, point)) {
        HV_TRY_ASSIGN(const bool accepted, walkToTarget(world, *hero, approachPoint(world, *item)));
        // Only verb 1 examines the item on arrival; the other verbs just walk to it.
        if (verb == 1 && accepted) setPending(world, hero, item, state::kExamineInteraction);
        return true;
    }
    if (ScriptObject* area = areaAtPoint(world, point)) return clickArea(world, *hero, *area, point, verb);
    // Other verbs need something under the point, so bare ground is unhandled, though the pending
    // interaction is already cleared.
    if (verb != 0) return false;
    HV_TRY(walkToTarget(world, *hero, point));
    return true;
}

void markClickPoint(state::PlayView& view, state::World& world, state::Vec2 point) {
    state::ClickMarker& marker = view.click_marker;
    marker.shown = 1;
    marker.point = backgroundToWorld(world, false, point.x, point.y);
    marker.tick = world.tick;
    // The marker and the sound both show whether the latest walk found a valid target.
    marker.valid = world.walk_target_valid;
    queueUiSound(world, world.walk_target_valid != 0 ? UiSound::walk_ok : UiSound::walk_bad);
}

void logInteraction(Error error) { logWarningf("walk: ", errorName(error)); }

state::Vec2 approachPoint(state::World& world, ScriptObject& object) {
    const script::runtime::VarSlot* xs = approachXSlot(object);
    const script::runtime::VarSlot* ys = approachYSlot(object);
    const float x = xs != nullptr ? script::runtime::valueAsFloat(xs->value) : 0.0f;
    const float y = ys != nullptr ? script::runtime::valueAsFloat(ys->value) : 0.0f;
    // A missing variable counts as 0, so an object with neither falls back to its screen position,
    // while (0, 50) is taken as a real point.
    if (x == 0.0f && y == 0.0f) return screenPosOf(world, object);
    return {x, y};
}

}  // namespace halvren::world
