/*
 * Moves items between hand, armour slot, backpack and party members in answer to presses, and
 * keeps the hero panel and list scrolling in step. An item's position is its place value together
 * with its owner's name, so a move rewrites these values instead of shifting objects between
 * containers. On the inventory screen one press lifts an item onto the pointer and a later one
 * puts it down, wears it or gives it away, in some cases through the amount popup. While that
 * popup is open it takes the presses first. In a battle, changes to the hand item from the quick
 * list also rebuild reach and aim.
 */
#include "world/interact/hud_items.h"

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "battle/controls/battle_panel.h"
#include "battle/controls/battle_walk.h"
#include "core/abilities/fighter_setup.h"
#include "core/hooks/engine_services.h"
#include "script/runtime/item_places.h"
#include "world/interact/ammo_stack.h"
#include "world/interact/click_support.h"
#include "world/interact/hook_calls.h"
#include "world/interact/inventory_screen.h"
#include "world/interact/item_actions.h"
#include "world/interact/object_vars.h"
#include "world/interact/screen_services.h"
#include "rules/rows/menu_rows.h"
#include "world/state/effects/windows_row.h"
#include "world/state/item_kinds.h"
#include "core/item_queries.h"

namespace halvren::world {

using script::runtime::ScriptObject;

namespace {

// The place of an item carried on the pointer. It is below 1, so giveLikeItems passes over such an
// item.
constexpr std::int32_t kGonePlace = -1;
using script::runtime::kBackpackPlace;
using script::runtime::kHandPlace;
using script::runtime::kArmorPlace;
constexpr std::uint32_t kQuickListRows = 4;
constexpr std::uint32_t kScreenListRows = 16;
constexpr std::uint32_t kPageStep = 16;
constexpr float kThumbHeight = 29.0f;
constexpr float kStatsPanelWidth = 143.0f;
constexpr float kStatsPanelHeight = 323.0f;

struct Box {
    float left, top, right, bottom;  // ends included
    bool holds(float x, float y) const { return left <= x && x <= right && top <= y && y <= bottom; }
};

constexpr Box kQuickScrollbar{164, 210, 176, 387};
constexpr Box kListScrollbar{168, 86, 180, 423};
// The amount popup's buttons in their order: minus, plus, Accept, Cancel.
constexpr Box kAmountButtons[] = {{270, 221, 301, 256}, {362, 221, 393, 290}, {275, 273, 333, 294}, {334, 273, 392, 294}};

ScriptObject* itemAt(state::World& world, ScriptObject& owner, std::int32_t place) {
    return core::findItemAt(world.runtime->objects, owner, place);
}

bool isWeapon(const ScriptObject& object) {
    return object.engine != nullptr && object.engine->kind == state::ObjectKind::weapon;
}

bool inBattle(const state::World& world) { return world.inBattle && world.battle != nullptr; }

void refreshReach(state::World& world) {
    if (inBattle(world)) battle::buildReachAndAim(*world.battle, world);
}

// A press on a scrollbar of `rows` visible rows over `count` entries: the
// thumb starts a drag, above or below it a page moves. The first row is
// clamped before it is read.
void pressScrollbar(std::uint32_t& first, std::uint8_t& drag, std::size_t count, std::uint32_t rows, float top,
                    float span, float y) {
    // Leaving here when the entries fit also keeps `last` above 0 for the division below.
    if (count <= rows) return;
    const std::uint32_t last = static_cast<std::uint32_t>(count - rows);
    first = std::min(first, last);
    // `span` is the travel of the thumb's top edge. In the quick list, 10 entries over 4 rows give
    // last 6; with first 3 the thumb runs from 3 / 6 * 146 + 211 = 284 to 313. A press at 290
    // drags, one at 250 pages up to row 0, and one at 350 pages down to row 6, as both steps are
    // clamped.
    const float thumb = static_cast<float>(first) / static_cast<float>(last) * span + top;
    if (y >= thumb && y <= thumb + kThumbHeight) drag = 1;
    else if (y < thumb) first = first > kPageStep ? first - kPageStep : 0;
    else first = std::min(first + kPageStep, last);
}

// Null past the party's end, so a stored hero place that no longer fits the party is caught by the
// callers' null tests.
ScriptObject* partyHero(state::World& world, std::uint32_t index) {
    const std::vector<ScriptObject*> party = core::partyHeroes(world);
    return index < party.size() ? party[index] : nullptr;
}

// The dragged and details pointers belong to the world the screen last served. They are dropped
// without being followed, so this has to run before a press handler reads them.
void adoptWorld(state::InventoryScreen& screen, state::World& world) {
    if (screen.world == &world) return;
    screen.world = &world;
    screen.dragged = nullptr;
    screen.details = nullptr;
}

bool ownedBy(ScriptObject& item, std::string_view owner) { return text::equalsNoCase(core::ownerText(item), owner); }

// Alike means the same classic id and the same owner, compared without regard to case, on an item
// or weapon whose engine record is not disabled.
bool likeItem(ScriptObject& object, std::int32_t classicId, std::string_view owner) {
    const state::WorldObject* record = object.engine;
    return record != nullptr && (record->kind == state::ObjectKind::item || record->kind == state::ObjectKind::weapon) &&
           record->disabled == 0 && script::runtime::classicIdValue(object) == classicId && ownedBy(object, owner);
}

// Ammunition moves within one stack; the giver's emptied hand item goes to its backpack.
void giveRounds(state::World& world, state::QuantityPrompt& popup) {
    ScriptObject& item = *popup.item;
    Result<ScriptObject*> found = findAmmoStack(world, *popup.receiver, item);
    // A failed search, no stack, or the item itself as the stack leaves both counts alone.
    if (found && *found != nullptr && *found != &item) {
        ScriptObject& stack = **found;
        // The count caps the move: a chosen 30 with 20 rounds left moves 20, so the giver never
        // goes below zero and the total stays the same.
        const std::int32_t moved = std::min(popup.value, core::countValue(item));
        script::runtime::setCountValue(item, core::countValue(item) - moved);
        script::runtime::setCountValue(stack, core::countValue(stack) + moved);
    }
    if (core::countValue(item) <= 0 && core::placeValue(item) == kHandPlace && ownedBy(item, popup.giver->name)) {
        script::runtime::setPlaceValue(item, kBackpackPlace);
        releaseHand(world, *popup.giver);
    }
}

// Like items move, the backpack's first and a held one last.
void giveLikeItems(state::World& world, state::QuantityPrompt& popup) {
    const std::int32_t classicId = script::runtime::classicIdValue(*popup.item);
    const std::string_view giver = popup.giver->name;
    std::int32_t left = popup.value;
    // Pass 0 takes backpack items, pass 1 those in other places from 1 up. With 3 asked for, two
    // in the backpack and one in the hand, pass 0 moves two and pass 1 takes the held one.
    for (int pass = 0; pass < 2 && left > 0; ++pass) {
        // Objects made while the items move are not among them.
        const std::size_t count = world.runtime->objects.size();
        // An index with a fixed count stays valid if the object list grows during the loop, where
        // an iterator might not.
        for (std::size_t i = 0; i < count && left > 0; ++i) {
            ScriptObject& object = *world.runtime->objects[i];
            if (!likeItem(object, classicId, giver)) continue;
            const std::int32_t place = core::placeValue(object);
            if (pass == 0 ? place != kBackpackPlace : (place < 1 || place == kBackpackPlace)) continue;
            if (place == kHandPlace) releaseHand(world, *popup.giver);
            script::runtime::setPlaceValue(object, kBackpackPlace);
            setOwnerName(world, object, popup.receiver->name);
            --left;
        }
    }
}

// Needs a dragged item; both callers test for it. The owner is left as it is, so the item lands in
// its owner's backpack.
void dropBack(state::InventoryScreen& screen, state::World& world) {
    script::runtime::setPlaceValue(*screen.dragged, kBackpackPlace);
    screen.dragged = nullptr;
    queueUiSound(world, UiSound::item_put);
}

}  // namespace

bool inQuickListBox(float x, float y) { return x >= 83 && x < 184 && y >= 185 && y < 412; }

void useHandItem(state::PlayView& view, state::World& world) {
    ScriptObject* hero = selectedActor(world);
    if (hero == nullptr) return;
    queueUiSound(world, UiSound::select);
    ScriptObject* hand = itemAt(world, *hero, kHandPlace);
    // Outside a battle an empty hand has nothing to use. In a battle it stands for an attack
    // without a weapon, which the NoHands mark rules out.
    if (hand == nullptr && !inBattle(world)) return;
    queueUiSound(world, UiSound::item_choose);
    if (hand == nullptr) {
        if (hasNoHands(*hero)) return;
        view.attack_mode = 1;
        refreshReach(world);
        return;
    }
    state::QuickItemList& list = view.game_ui.quick_list;
    // Give mode counts only while the list is open. The item to give skips the weaponShownFor
    // test, since the hero is not about to use it.
    if (list.open != 0 && list.give_mode != 0) {
        list.open = 0;
        view.give_item = hand;
        return;
    }
    list.open = 0;
    if (!core::weaponShownFor(*world.runtime, *hero, *hand)) return;
    if (inBattle(world)) {
        // In a battle a weapon switches to attack mode and other items go on the pointer; outside
        // one, a weapon goes on the pointer too.
        if (isWeapon(*hand)) view.attack_mode = 1;
        else view.held_item = hand;
        refreshReach(world);
        return;
    }
    view.held_item = hand;
}

void openHeroPanelState(state::HeroPanelState& panel, float targetX, float y, std::string_view hero, bool levelUp,
                        std::int32_t points) {
    const rules::WindowPlace& stats = state::windowsRow().stats;
    // Read before `shown` is set below. A panel that is already open keeps its x and slides on
    // from there instead of jumping back to the hidden place.
    const bool wasOpen = panel.shown != 0;
    panel.hero.assign(hero);
    panel.target_x = targetX;
    panel.sliding_in = 1;
    panel.shown = 1;
    panel.slides = 1;
    panel.level_up = levelUp ? 1 : 0;
    panel.points_open = levelUp ? 1 : 0;
    panel.points = points;
    panel.added = {};
    panel.delay = 0;
    panel.ramp = -7.0f;
    if (levelUp) {
        panel.x = stats.from.x;
        panel.y = stats.from.y;
        return;
    }
    if (!wasOpen) panel.x = stats.from.x;
    panel.y = y;
}

// For a sliding panel only the direction changes here; `shown`, `level_up` and `points_open` keep
// their values while it moves out.
void closeHeroPanelState(state::HeroPanelState& panel) {
    panel.sliding_in = 0;
    if (panel.slides == 0) {
        panel.shown = 0;
        panel.level_up = 0;
        panel.points_open = 0;
    }
}

void toggleHeroPanel(state::PlayView& view, state::World& world) {
    state::HeroPanelState& panel = view.game_ui.hero_panel;
    // An item in use or being given blocks the toggle, and so does level-up mode, whose points
    // would be reset by opening the panel again.
    if (view.held_item != nullptr || view.give_item != nullptr || panel.level_up != 0) return;
    // A panel still on its way out has `sliding_in` 0, so it is not closed again but falls through
    // and turns back in.
    if (panel.shown != 0 && panel.sliding_in != 0) {
        queueUiSound(world, UiSound::slide_out);
        closeHeroPanelState(panel);
        return;
    }
    // The panel slides in for the selected hero, with no points to set.
    const rules::RowVec2 at = state::windowsRow().stats.at;
    openHeroPanelState(panel, at.x, at.y, world.selected_hero, false, 0);
    queueUiSound(world, UiSound::slide_in);
}

void chooseBackpackItem(state::PlayView& view, state::World& world, std::uint32_t row) {
    ScriptObject* hero = selectedActor(world);
    if (hero == nullptr) return;
    // The storage is handed to the call that returns the span, so it must live as long as `items`
    // is read.
    core::ItemListStorage storage;
    const std::span<core::ItemListEntry> items = core::backpackItemsOf(world.runtime->objects, *hero, storage);
    if (row >= items.size()) return;
    ScriptObject& item = *items[row].object;
    queueUiSound(world, UiSound::item_choose);
    state::QuickItemList& list = view.game_ui.quick_list;
    list.open = 0;
    // In give mode the item is only noted for giving; the hand and the stance stay as they are.
    if (list.give_mode != 0) {
        view.give_item = &item;
        return;
    }
    // The item goes to the hand even when weaponShownFor then says no; that answer only decides
    // whether it is armed or put on the pointer.
    equipInHand(world, *hero, item);
    const bool shown = core::weaponShownFor(*world.runtime, *hero, item);
    if (inBattle(world)) {
        if (shown) {
            if (isWeapon(item)) view.attack_mode = 1;
            else view.held_item = &item;
        }
        // Rebuilt whether or not the item is shown, because the hand item has changed either way.
        refreshReach(world);
    } else if (shown) {
        view.held_item = &item;
    }
}

void equipInHand(state::World& world, ScriptObject& hero, ScriptObject& item) {
    // The old item is looked up before the new one is placed, as afterwards two items would share
    // the hand place.
    if (ScriptObject* old = itemAt(world, hero, kHandPlace); old != nullptr && old != &item)
        script::runtime::setPlaceValue(*old, kBackpackPlace);
    script::runtime::setPlaceValue(item, kHandPlace);
    // Only a weapon is passed on for the stance; with another item in the hand the fighter gets
    // null, as with an empty hand.
    battle::setFighterStance(world, world.level_object, hero, isWeapon(item) ? &item : nullptr);
}

void scrollBackpackList(state::GameUiState& ui, state::World& world, std::int32_t step) {
    ScriptObject* hero = selectedActor(world);
    if (hero == nullptr) return;
    core::ItemListStorage storage;
    const std::size_t count = core::backpackItemsOf(world.runtime->objects, *hero, storage).size();
    const std::uint32_t last = count > kQuickListRows ? static_cast<std::uint32_t>(count - kQuickListRows) : 0;
    // The stored row is clamped before the step because the backpack may have shrunk. With a
    // stored row of 6 and 7 items left, last is 3, so a step up gives 2.
    std::uint32_t first = std::min(ui.quick_list.first_row, last);
    if (step < 0) first = first > 0 ? first - 1 : 0;
    else first = std::min(first + 1, last);
    battle::storeListScroll(ui, world, first);
}

bool backpackScrollbarPress(state::GameUiState& ui, state::World& world, float x, float y) {
    if (ui.quick_list.open == 0 || !kQuickScrollbar.holds(x, y)) return false;
    ScriptObject* hero = selectedActor(world);
    // The press did land on the bar, so it counts as taken even with no hero to scroll for.
    if (hero == nullptr) return true;
    core::ItemListStorage storage;
    const std::size_t count = core::backpackItemsOf(world.runtime->objects, *hero, storage).size();
    // pressScrollbar works on a copy; the new row is stored through storeListScroll, and only when
    // there is something to scroll.
    std::uint32_t first = ui.quick_list.first_row;
    pressScrollbar(first, ui.quick_list.drag, count, kQuickListRows, 211.0f, 146.0f, y);
    if (count > kQuickListRows) battle::storeListScroll(ui, world, first);
    return true;
}

ListRow inventoryPortraitAt(const state::GameUiState& ui, float x, float y) {
    if (ui.quick_list.open == 0 || x < 89 || x > 163) return {};
    // Both ends of a band belong to it; on a shared edge the upper row wins.
    static constexpr float kRowEdges[] = {194, 246, 299, 351, 404};
    // With first_row 5, a y of 320 falls in the third band, 299 to 351, and gives row 2 + 5 = 7.
    // The row is not held against the item count here; chooseBackpackItem ignores one past the
    // end.
    for (std::uint32_t row = 0; row < kQuickListRows; ++row)
        if (y >= kRowEdges[row] && y <= kRowEdges[row + 1]) return {row + ui.quick_list.first_row, true};
    return {};
}

void amountPopupPress(state::PlayView& view, state::World& world, float x, float y, bool left) {
    if (left) amountPopupClick(view, world, x, y);
    else closeAmountPopup(view, world);
}

void closeAmountPopup(state::PlayView& view, state::World& world) {
    view.quantity_prompt = {};
    queueUiSound(world, UiSound::weapons_tab);
}

std::int32_t amountPopupButtonAt(float x, float y) {
    // The last button holding the point wins: the plus area's foot is Cancel's.
    std::int32_t found = kAmountNone;
    // The point (370, 280) lies in both the plus and the Cancel box. The loop does not stop at the
    // first match, so it ends with 3, Cancel.
    for (std::int32_t b = 0; b < 4; ++b)
        if (kAmountButtons[b].holds(x, y)) found = b;
    return found;
}

void amountPopupClick(state::PlayView& view, state::World& world, float x, float y) {
    state::QuantityPrompt& popup = view.quantity_prompt;
    if (popup.open == 0) return;
    switch (amountPopupButtonAt(x, y)) {
    case kAmountMinus:
        // The value stays between 0 and the maximum, and a click at either limit makes no sound.
        // Accepting 0 just closes the popup.
        if (popup.value > 0) {
            --popup.value;
            queueUiSound(world, UiSound::loot_check);
        }
        return;
    case kAmountPlus:
        if (popup.value < popup.maximum) {
            ++popup.value;
            queueUiSound(world, UiSound::loot_check);
        }
        return;
    case kAmountCancel: closeAmountPopup(view, world); return;
    case kAmountAccept: break;
    default: return;
    }
    if (popup.value > 0 && popup.item != nullptr && popup.giver != nullptr && popup.receiver != nullptr) {
        // Ammunition is one object with a count, so rounds pass between counts; other goods are
        // separate objects and change owner one by one.
        if (core::kindValue(*popup.item) == kAmmoItemKind) giveRounds(world, popup);
        else giveLikeItems(world, popup);
        view.inventory.details = itemAt(world, *popup.giver, kHandPlace);
    }
    // Closing comes last because it clears the giver, receiver and item that the transfer reads.
    closeAmountPopup(view, world);
}

void inventoryLeftPress(state::PlayView& view, state::World& world, float x, float y) {
    state::InventoryScreen& screen = view.inventory;
    adoptWorld(screen, world);
    if (view.quantity_prompt.open != 0) {
        amountPopupClick(view, world, x, y);
        return;
    }
    ScriptObject* hero = partyHero(world, screen.hero_place);
    if (hero == nullptr) return;
    // The scrollbar is tested ahead of the slots and the drag, so the list can be scrolled with an
    // item on the pointer.
    if (kListScrollbar.holds(x, y)) {
        core::ItemListStorage storage;
        const std::size_t count = core::listTabItems(screen.tab, world.runtime->objects, *hero, storage).size();
        pressScrollbar(screen.first_row, screen.list_drag, count, kScreenListRows, 87.0f, 306.0f, y);
        return;
    }
    const state::InventoryHit slot = screenServices().inventorySlotAt(world, x, y);
    screen.pressed = slot;
    // A fighter that is done in this battle can't have items lifted from cells, armour or hand.
    // Tabs, portraits and putting down an item already on the pointer are not held back.
    bool usable = true;
    if (inBattle(world))
        for (const battle::state::FighterSlot& fighter : world.battle->fighters)
            if (fighter.object == hero && fighter.done) usable = false;
    if (screen.dragged != nullptr) {
        ScriptObject& dragged = *screen.dragged;
        switch (slot.kind) {
        case state::kInventoryCell:
        case state::kInventoryBackpack: dropBack(screen, world); return;
        case state::kInventoryArmour:
            // Anything but armour stays on the pointer.
            if (core::kindValue(dragged) != state::kArmorItemKind) return;
            // The worn piece goes to the backpack before the new one takes its place, so the
            // armour place holds one item at a time.
            if (ScriptObject* worn = itemAt(world, *hero, kArmorPlace); worn != nullptr)
                script::runtime::setPlaceValue(*worn, kBackpackPlace);
            script::runtime::setPlaceValue(dragged, kArmorPlace);
            endItemDrag(screen, world);
            return;
        case state::kInventoryHand:
            equipInHand(world, *hero, dragged);
            endItemDrag(screen, world);
            return;
        case state::kInventoryPortrait:
            // The index is tested before the cast, since a negative one would turn into a huge
            // unsigned number.
            if (slot.index >= 0) dropOnPortrait(view, world, *hero, dragged, static_cast<std::uint32_t>(slot.index));
            return;
        default: return;  // the item stays on the pointer
        }
    }
    switch (slot.kind) {
    case state::kInventoryCell:
        if (!usable || slot.index < 0) return;
        if (ScriptObject* item = inventoryEntryAt(screen, world, *hero, static_cast<std::uint32_t>(slot.index)))
            pickUpItem(screen, world, *item);
        return;
    case state::kInventoryArmour:
        if (!usable) return;
        if (ScriptObject* worn = itemAt(world, *hero, kArmorPlace)) pickUpItem(screen, world, *worn);
        return;
    case state::kInventoryHand:
        if (!usable) return;
        if (ScriptObject* held = itemAt(world, *hero, kHandPlace)) {
            pickUpItem(screen, world, *held);
            // Lifting the held item empties the hand, so the stance goes back to the one without a
            // weapon.
            battle::setFighterStance(world, world.level_object, *hero, nullptr);
        }
        return;
    case state::kInventoryTab: {
        // Clamped before the cast: an index of -1 becomes tab 0 and not 255.
        const std::uint8_t tab = static_cast<std::uint8_t>(std::clamp(slot.index, 0, 2));
        if (tab == screen.tab) return;
        screen.tab = tab;
        // The other tab's list has its own length, so the old scroll row means nothing there.
        screen.first_row = 0;
        queueUiSound(world, tab == 0 ? UiSound::weapons_tab : tab == 1 ? UiSound::items_tab : UiSound::keys_tab);
        return;
    }
    case state::kInventoryPortrait: {
        if (slot.index < 0 || static_cast<std::uint32_t>(slot.index) == screen.hero_place) return;
        // Done for the hero being left, before the screen turns to the next one.
        restoreHeroStance(world, *hero);
        screen.hero_place = static_cast<std::uint32_t>(slot.index);
        screen.first_row = 0;
        ScriptObject* shown = partyHero(world, screen.hero_place);
        screen.details = shown != nullptr ? itemAt(world, *shown, kHandPlace) : nullptr;
        queueUiSound(world, UiSound::select);
        return;
    }
    default: return;
    }
}

// Backs out of one thing at a time: an open popup closes, else a dragged item returns to the
// backpack. Only when neither is there does the press show an item's details, and it leaves the
// item in its place.
void inventoryRightPress(state::PlayView& view, state::World& world, float x, float y) {
    state::InventoryScreen& screen = view.inventory;
    adoptWorld(screen, world);
    if (view.quantity_prompt.open != 0) {
        closeAmountPopup(view, world);
        return;
    }
    if (screen.dragged != nullptr) {
        dropBack(screen, world);
        return;
    }
    ScriptObject* hero = partyHero(world, screen.hero_place);
    if (hero == nullptr) return;
    const state::InventoryHit slot = screenServices().inventorySlotAt(world, x, y);
    ScriptObject* item = nullptr;
    if (slot.kind == state::kInventoryHand) item = itemAt(world, *hero, kHandPlace);
    else if (slot.kind == state::kInventoryArmour) item = itemAt(world, *hero, kArmorPlace);
    else if (slot.kind == state::kInventoryCell && slot.index >= 0)
        item = inventoryEntryAt(screen, world, *hero, static_cast<std::uint32_t>(slot.index));
    if (item == nullptr) return;
    screen.details = item;
    queueUiSound(world, UiSound::item_choose);
}

// Taking the item out of its place at once frees the slot while it is on the pointer. Stance is
// left to the caller, which resets it when the item came from the hand.
void pickUpItem(state::InventoryScreen& screen, state::World& world, ScriptObject& item) {
    script::runtime::setPlaceValue(item, kGonePlace);
    screen.dragged = &item;
    screen.details = &item;
    queueUiSound(world, UiSound::item_choose);
}

void dropOnPortrait(state::PlayView& view, state::World& world, ScriptObject& giver, ScriptObject& item,
                    std::uint32_t index) {
    ScriptObject* target = partyHero(world, index);
    // On a refusal nothing has changed yet, so the item stays on the pointer.
    if (target == nullptr || !canGiveItem(world, item, giver, *target)) return;
    // The item returns to the giver's backpack before anything is handed over. Cancelling the
    // popup therefore leaves it there, and giveLikeItems finds it in its first pass.
    script::runtime::setPlaceValue(item, kBackpackPlace);
    view.inventory.dragged = nullptr;
    // The amount is asked only for a stackable item and only above this inventory state; otherwise
    // the item goes over at once.
    if (isStackable(world, item) && view.inventory_state > state::kQuantityPromptState) {
        view.quantity_prompt = {1, &giver, target, &item, stackCountFor(world, giver, item), 1};
    } else {
        giveItem(world, giver, *target, item);
    }
    // The details turn to what the giver now holds in the hand, or to nothing when it is empty.
    view.inventory.details = itemAt(world, giver, kHandPlace);
    queueUiSound(world, UiSound::item_put);
}

// The caller must have written the item's new place already; otherwise it would keep kGonePlace
// with no pointer left to it here.
void endItemDrag(state::InventoryScreen& screen, state::World& world) {
    screen.dragged = nullptr;
    queueUiSound(world, UiSound::item_put);
}

// A panel at x 10 holds points from 10 up to, but not including, 153.
bool pointInStatsPanel(const state::PanelText& panel, float x, float y) {
    return panel.shown != 0 && x >= panel.x && x < panel.x + kStatsPanelWidth && y >= panel.y &&
           y < panel.y + kStatsPanelHeight;
}

}  // namespace halvren::world
