/*
 * Turns a click on the level, the examine menu, the loot screen, the inventory or the in-game menu
 * into its effect on the world. A click on the level starts a walk and records in
 * pending_interaction what the hero is to do with the target. The examine and loot handlers build
 * their rows afresh for each click and test the point against them, so the rows must be laid out
 * here as they are on screen. An item on the cursor is passed by reference and set to null once it
 * has been handed on or used.
 */
#include "world/interact/screen_clicks.h"

#include <cmath>
#include <string>

#include "core/item_queries.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "script/symbols.h"
#include "script/runtime/trait_calls.h"
#include "world/interact/area_actions.h"
#include "world/interact/click_support.h"
#include "world/interact/inventory_screen.h"
#include "world/interact/item_actions.h"
#include "world/interact/object_vars.h"
#include "world/tick/placement.h"
#include "world/interact/point_hits.h"
#include "world/view/screen_point.h"
#include "world/tick/walk_route.h"
#include "world/tick/walk_to_target.h"
#include "world/interact/world_clicks.h"

namespace halvren::world {

using script::ScriptValue;
using script::runtime::ScriptObject;

namespace {

// Written into a container's action once its last item has been looted.
constexpr std::int32_t kEmptiedBoxAction = 2;
constexpr float kExamineBoxWidth = 158.0f;
constexpr float kExamineRowHeight = 30.0f;
constexpr std::int32_t kLootRowHeight = 68;
constexpr std::int32_t kLootButtonHeight = 30;
constexpr std::int32_t kLootButtons = 3;

state::Vec2 areaPointOr(state::World& world, ScriptObject& area, state::Vec2 fallback) {
    const AreaPoint named = areaTargetPoint(world, area);
    return named.found ? named.point : fallback;
}

// Replaces whatever interaction was waiting, so one at most is pending. The item is null when the
// cursor was empty.
void setPending(state::World& world, ScriptObject* hero, ScriptObject* target, ScriptObject* item, std::uint8_t action) {
    world.pending_interaction = {hero, target, item, action, state::kPlainInteraction, 1};
}

// The actor's UseItem (item name, hero name), then its OnUseItem handlers.
Status useOnObject(state::World& world, ScriptObject& target, ScriptObject& item, ScriptObject* hero) {
    const ScriptValue names[] = {ScriptValue::ofString(item.name),
                                 ScriptValue::ofString(hero != nullptr ? std::string_view(hero->name) : std::string_view())};
    // An error here returns before the OnUseItem handlers run.
    HV_TRY(script::runtime::callObjectFunction(*world.runtime, target, "UseItem", names, 2));
    return callAreaOnUseItem(world, target, item, hero);
}

// Tries a ground item, then an area, then an actor. Without an error the answer is true even when
// nothing lies under the point, so a click with a held item never becomes a plain walk. heldItem
// must not be null on entry.
Result<bool> useHeldItem(state::World& world, ScriptObject& hero, state::Vec2 point, std::uint8_t verb,
                         ScriptObject*& heldItem) {
    // The reference is taken first because heldItem is set to null below while the item is still
    // needed.
    ScriptObject& item = *heldItem;
    if (ScriptObject* ground = groundItemAt(world, point)) {
        heldItem = nullptr;
        setPending(world, &hero, ground, &item, 0);
        return true;
    }
    if (ScriptObject* area = areaAtPoint(world, point)) {
        // A refused walk keeps the item on the cursor and leaves the pending interaction alone,
        // yet the click still counts as handled.
        HV_TRY_ASSIGN(const bool accepted, walkToUseTarget(world, hero, areaPointOr(world, *area, point)));
        if (accepted) {
            heldItem = nullptr;
            setPending(world, &hero, area, &item, verb);
        }
        return true;
    }
    if (ScriptObject* actor = actorAtPoint(world, point)) {
        // Medicine leaves the cursor only when its use reports done. Any other item leaves it
        // before the actor's scripts run, so it is gone from the cursor even if they fail.
        if (core::kindValue(item) == state::kMedicineItemKind) {
            HV_TRY_ASSIGN(const ItemUseOutcome outcome, useItemOnFighter(world, &hero, *actor, item));
            if (outcome == ItemUseOutcome::done) heldItem = nullptr;
            return true;
        }
        heldItem = nullptr;
        HV_TRY(useOnObject(world, *actor, item, &hero));
    }
    return true;
}

void closeLoot(state::World& world) { world.loot_screen = {}; }

std::string_view userName(const state::World& world) {
    return world.loot_screen.hero != nullptr ? std::string_view(world.loot_screen.hero->name) : std::string_view();
}

}  // namespace

// A verb other than 0 needs an area whose action number for that verb is at least 1; otherwise the
// click is unhandled, whatever the hero is doing.
Result<bool> useItemOnPoint(state::World& world, state::Vec2 point, std::uint8_t verb, ScriptObject*& heldItem) {
    if (verb != 0) {
        ScriptObject* area = areaAtPoint(world, point);
        if (area == nullptr || actionNumber(*area, verb) < 1) return false;
    }
    if (clicksBlocked(world)) return false;
    ScriptObject* hero = clickingHero(world);
    if (hero == nullptr) return false;
    // A hero who is walking or busy swallows the click: it is handled, but the route and the
    // pending interaction stay as they are.
    if (inWalkPath(*hero) || actingHeroBusy(world)) return true;
    if (heldItem != nullptr) return useHeldItem(world, *hero, point, verb, heldItem);
    if (ScriptObject* item = groundItemAt(world, point)) {
        const state::Vec2 approach = approachPoint(world, *item);
        HV_TRY(findWalkRoute(world, *hero, approach));
        // An empty route is accepted only if the hero already stands near the approach point.
        // Otherwise the item can't be reached and nothing is made pending.
        if (hero->engine->walk_route.points.empty() && !standsNear(world, *hero, approach)) return true;
        setPending(world, hero, item, nullptr, 0);
        return true;
    }
    ScriptObject* area = areaAtPoint(world, point);
    if (area != nullptr && (actionValue(*area) > 0 || isLevelSwitch(*area) > 0)) {
        HV_TRY_ASSIGN(const bool accepted, walkToUseTarget(world, *hero, areaPointOr(world, *area, point)));
        if (accepted) setPending(world, hero, area, nullptr, verb);
        return true;
    }
    // Bare ground cancels the pending interaction, while an area without an action or level switch
    // keeps it. The hero walks to the point in both cases.
    if (area == nullptr) world.pending_interaction = {};
    HV_TRY(findWalkRoute(world, *hero, point));
    return true;
}

// Any click closes the menu, whether it hits a row or not; only a hit plays the sound and runs
// something.
Status clickExamineScreen(state::World& world, state::PopupPlacement& placement, float x, float y, float scrollX) {
    state::ExamineScreen& examine = world.examine_screen;
    if (examine.open == 0 || examine.target == nullptr) return {};
    ScriptObject& target = *examine.target;
    ScriptObject* hero = examine.hero;
    const std::vector<ExamineRow> rows = objectActions(world, target, examine.accepted);
    const PopupLayout layout = screenServices().layoutActionPopup(world, placement, rows, target, scrollX);
    if (x < layout.x + 1.0f || x > layout.x + kExamineBoxWidth) {
        examine = {};
        return {};
    }
    const ExamineRow* hit = nullptr;
    for (std::size_t i = 0; i < rows.size() && hit == nullptr; ++i) {
        // With layout.y 200 and m 52, row 0 starts at 252 and takes y from 254 to 282, and row 1
        // takes 284 to 312. A click at 283 falls between them and just closes the menu.
        const float top = layout.y + layout.m + kExamineRowHeight * static_cast<float>(i);
        if (y >= top + 2.0f && y <= top + kExamineRowHeight) hit = &rows[i];
    }
    // Reset before the row's action runs, so that anything the action stores in examine_screen
    // survives. The target and hero were read out above for this reason.
    examine = {};
    if (hit == nullptr) return {};
    queueUiSound(world, UiSound::select);
    switch (hit->kind) {
    case ExamineRowKind::action:
        if (isItemOrWeapon(target)) {
            HV_TRY(takeItem(world, &target, hero));
        } else {
            HV_TRY(runAreaAction(world, &target, hero, hit->action));
        }
        // The box opening is queued only if the action has not opened the loot screen itself.
        if (world.loot_screen.open == 0 && hero != nullptr && containerActionFlag(target) != 0)
            queueBoxOpening(world, target, *hero);
        return {};
    case ExamineRowKind::item_use: return useOnObject(world, target, *hit->item, hero);
    case ExamineRowKind::close: return {};
    }
    return {};
}

void clickLootScreen(state::InventoryScreen& screen, state::World& world, float x, float y, float scrollX) {
    if (world.loot_screen.open == 0 || world.loot_screen.box == nullptr) return;
    ScriptObject& box = *world.loot_screen.box;
    const std::vector<ItemGroup> groups = containerItems(world, box);
    const auto n = static_cast<std::int32_t>(groups.size());
    const auto left = static_cast<std::int32_t>(lootScreenLeft(world, box, scrollX));
    const std::int32_t top = lootScreenTop(groups.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t row = top + kLootRowHeight * i;
        if (x >= left + 12 && x <= left + 31 && y >= row + 24 && y <= row + 44) {
            // The bit is the group's variable number, not its row, so a mark stays with its group
            // when rows above it disappear. Variable 3 toggles the value 8; numbers must stay
            // below 16 to fit the mask.
            screen.loot_mask = static_cast<std::uint16_t>(screen.loot_mask ^ (1u << groups[static_cast<std::size_t>(i)].variable));
            queueUiSound(world, UiSound::loot_check);
            return;
        }
    }
    const std::int32_t buttons = top + kLootRowHeight * n;
    if (!(x >= left && x <= left + 158 && y >= buttons && y < buttons + kLootButtonHeight * kLootButtons)) return;
    // With top at 100 and two groups the buttons start at 236, so y 270 gives floor(34 / 30) = 1,
    // take selected. The test above excludes y 326, which keeps the result within 0 to 2.
    const auto button = static_cast<std::int32_t>(std::floor((y - static_cast<float>(buttons)) / kLootButtonHeight));
    queueUiSound(world, UiSound::select);
    const std::string user(userName(world));
    if (button == 0) {
        ScriptObject* items[kContainerItemsRoom];
        // The list is complete before the first item moves, because lootItem changes what the
        // container holds.
        const std::size_t count = listContainerItems(world, box, items);
        for (std::size_t i = 0; i < count; ++i) lootItem(world, box, *items[i], user);
        queueUiSound(world, UiSound::give);
        screen.loot_mask = 0;
        closeLoot(world);
    } else if (button == 1) {
        for (const ItemGroup& group : groups) {
            if (((screen.loot_mask >> group.variable) & 1u) == 0) continue;
            for (std::uint32_t i = 0; i < group.count; ++i) lootItem(world, box, *group.items[i], user);
        }
        queueUiSound(world, UiSound::give);
        screen.loot_mask = 0;
        // The groups read above are out of date by now, so the container is read again; the screen
        // stays open while something is left.
        if (containerItems(world, box).empty()) closeLoot(world);
    } else {
        screen.loot_mask = 0;
        closeLoot(world);
    }
}

// Keeps the container's item count and action in step after each single item, so a caller may stop
// between items.
void lootItem(state::World& world, ScriptObject& container, ScriptObject& item, std::string_view user) {
    if (const std::optional<script::SymbolId> id = script::lookupSymbol("owner")) {
        // A text the store cannot hold leaves the owner as it was.
        if (const std::optional<std::uint32_t> at = item.vars.indexOf(*id))
            (void)item.vars.storeText(*at, user, world.runtime->retiredTexts);
    }
    script::runtime::setPlaceValue(item, script::runtime::kBackpackPlace);
    queueUiSound(world, UiSound::take);
    mergeAmmo(world, item);
    ScriptObject* left[kContainerItemsRoom];
    // Counted after the item has changed its place. The count is stored, and at 0 the container
    // also gets its emptied action.
    const auto remaining = static_cast<std::int32_t>(listContainerItems(world, container, left));
    storeIntByKind(script::runtime::cntItmSlot(container), remaining);
    if (remaining == 0) storeIntByKind(actionSlot(container), kEmptiedBoxAction);
}

// The out array must have room for kContainerItemsRoom pointers. Each variable's items follow the
// previous ones: after 3 items from itm_1, those of itm_2 go to out + 3 with room for 61.
std::size_t listContainerItems(state::World& world, ScriptObject& container, ScriptObject** out) {
    std::size_t count = 0;
    for (std::uint32_t j = 1; j <= kItemVariables && count < kContainerItemsRoom; ++j)
        count += itemsOfSlotVar(world, container, j, out + count, kContainerItemsRoom - count);
    return count;
}

std::int32_t clickInventory(state::InventoryScreen& screen, state::World& world, float x, float y) {
    // The dragged and hand items belong to the world the screen last showed, so they are dropped
    // when another world comes in.
    if (screen.world != &world) {
        screen.world = &world;
        screen.dragged = nullptr;
        screen.hand_item = nullptr;
    }
    const state::InventoryHit zone = screenServices().inventorySlotAt(world, x, y);
    const state::InventoryHit pressed = screen.pressed;
    // Cleared at every release, so an old press can't pair with a later one. A button counts only
    // when press and release both lie on it.
    screen.pressed = {};
    if (zone.kind == state::kInventoryLeftButton && pressed.kind == state::kInventoryLeftButton) {
        queueUiSound(world, UiSound::give);
        closeInventoryScreen(screen, world);
        return 1;
    }
    if (zone.kind == state::kInventoryRightButton && pressed.kind == state::kInventoryRightButton) {
        queueUiSound(world, UiSound::give);
        return 2;
    }
    return 0;
}

MenuCommand clickMenu(state::ScreenState& screen, float x, float y) {
    if (screen.menu_screen == state::MenuScreen::credits) return {};
    const ScreenServices& services = screenServices();
    if (services.menuItemAt == nullptr || services.activateMenuItem == nullptr) return {};
    const MenuHit hit = services.menuItemAt(screen, x, y);
    if (!hit.found || hit.item == nullptr) return {};
    // Stored before the activation, which receives the screen as changeable and could switch
    // menu_screen to another page.
    screen.cursors[static_cast<std::size_t>(screen.menu_screen)] = hit.index;
    return services.activateMenuItem(screen, *hit.item);
}

}  // namespace halvren::world
