/*
 * Answers what a point of the background touches, and lists what can be done with, or taken from,
 * an object. The pointer is mapped from the frame to the background, then tested against battle
 * tiles, hero boxes, area outlines or item boxes. The area and ground item searches walk the
 * runtime's object list, whose order settles overlaps. Menu rows and container groups come from
 * script variables that hold object names, resolved again at each call, and the last functions
 * place the loot screen.
 */
#include "world/interact/point_hits.h"

#include <cmath>
#include <string>

#include "base/text.h"
#include "battle/controls/tile_placement.h"
#include "battle/state/battle_state.h"
#include "core/abilities/fighter_setup.h"
#include "core/item_queries.h"
#include "script/runtime/runtime.h"
#include "world/interact/ammo_stack.h"
#include "world/interact/area_actions.h"
#include "world/tick/area_outline.h"
#include "world/interact/object_vars.h"
#include "world/state/object_tests.h"
#include "world/tick/placement.h"
#include "world/view/screen_point.h"

namespace halvren::world {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;

namespace {

constexpr float kActorHalfWidth = 18.0f;
constexpr float kActorAbove = 90.0f;
constexpr float kActorBelow = 6.0f;
constexpr float kGroundItemReach = 28.0f;

#define HV_CLICK_SLOT(function, text)                                     \
    VarSlot* function(ScriptObject& object) {                             \
        static VarNameCache cache;                                        \
        return script::runtime::cachedObjectVariable(object, cache, text); \
    }
HV_CLICK_SLOT(areanameSlot, "areaname")
HV_CLICK_SLOT(walkpathSlot, "walkpath")
HV_CLICK_SLOT(examineHiddenSlot, "examine_hidden")
HV_CLICK_SLOT(hintHiddenSlot, "hint_hidden")
HV_CLICK_SLOT(approachXVar, "approach_x")
HV_CLICK_SLOT(approachYVar, "approach_y")
#undef HV_CLICK_SLOT

bool inPlay(const ScriptObject& object) {
    // The engine test comes first because the later ones read through that pointer.
    return object.engine != nullptr && !state::objectGone(&object) && object.engine->disabled == 0;
}

// Reads engine without a test, so callers check it first, directly or through inPlay.
bool isKind(const ScriptObject& object, state::ObjectKind kind) { return object.engine->kind == kind; }

// Enabled as a script object and not disabled as a world object.
bool enabledInPlay(const ScriptObject& object) { return object.active != 0 && inPlay(object); }

}  // namespace

bool isItemOrWeapon(const ScriptObject& object) {
    return object.engine != nullptr && (isKind(object, state::ObjectKind::item) || isKind(object, state::ObjectKind::weapon));
}

std::string_view areaName(ScriptObject& area) { return slotText(areanameSlot(area)); }
std::string_view walkpathValue(ScriptObject& area) { return slotText(walkpathSlot(area)); }
std::int32_t examineHiddenValue(ScriptObject& object) { return slotInt(examineHiddenSlot(object)); }
std::int32_t areaHintHidden(ScriptObject& area) { return slotInt(hintHiddenSlot(area)); }
// Hands out the slot rather than its value, so a caller can tell a missing variable from one that
// holds 0.
VarSlot* approachXSlot(ScriptObject& object) { return approachXVar(object); }
VarSlot* approachYSlot(ScriptObject& object) { return approachYVar(object); }

AreaPoint areaTargetPoint(state::World& world, ScriptObject& area) {
    const data::LevelArea* outline = findAreaOutline(world.geometry.areas, areaName(area));
    if (outline == nullptr) return {};
    return {{outline->controlPoint[0], outline->controlPoint[1]}, true};
}

state::Vec2 backgroundPointOf(const PointerView& view) {
    // Zooming is about the frame's centre (320, 240), so that point only moves by the scroll. With
    // a product of 2, pointerX 420 and scrollX 100, x is 100 / 2 + 320 + 100 = 470. Neither zoom
    // may be 0, as the product divides.
    const float z = view.zoom * view.worldZoom;
    return {(view.pointerX - 320.0f) / z + 320.0f + view.scrollX,
            (view.pointerY + view.marginY - 240.0f) / z + 240.0f + view.scrollY};
}

ScriptObject* objectUnderPointer(state::World& world, const PointerView& view) {
    const state::Vec2 point = backgroundPointOf(view);
    // Without a battle state there is no grid to ask, so the hero's screen box decides.
    if (!world.inBattle || world.battle == nullptr) return actorAtPoint(world, point);
    const battle::state::BattleState& fight = *world.battle;
    const battle::TileRef tile = battle::tileAtScreenPoint(world, point.x, point.y);
    // The tile must lie inside the grid before occupantAt looks it up.
    if (!tile.found || tile.column >= fight.grid.width || tile.row >= fight.grid.height) return nullptr;
    const std::uint16_t occupant = battle::state::occupantAt(fight.grid, tile.column, tile.row);
    // An occupant is an index into fighters; the free marker is not one, and the size test keeps
    // the index in range.
    if (occupant == battle::state::kFreeTile || occupant >= fight.fighters.size()) return nullptr;
    const battle::state::FighterSlot& slot = fight.fighters[occupant];
    return slot.side == battle::state::kHeroSide ? slot.object : nullptr;
}

ScriptObject* actorAtPoint(state::World& world, state::Vec2 point) {
    for (ScriptObject* hero : core::partyHeroes(world)) {
        if (hero == nullptr || hero->active == 0 || hero->engine == nullptr || hero->engine->placed == 0) continue;
        const state::Vec2 at = screenPosOf(world, *hero);
        // Y grows downwards, so the box reaches mostly up from the screen point. A hero at (200,
        // 300) is hit for x between 182 and 218 and y between 210 and 306. Where heroes overlap,
        // the earlier in the party wins.
        if (std::fabs(point.x - at.x) < kActorHalfWidth && point.y > at.y - kActorAbove && point.y < at.y + kActorBelow)
            return hero;
    }
    return nullptr;
}

ScriptObject* areaAtPoint(state::World& world, state::Vec2 point) {
    if (world.geometry.areas.empty()) return nullptr;
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        // enabledInPlay has to stay in front, because it proves that engine is set before isKind
        // reads it.
        if (!enabledInPlay(object) || !isKind(object, state::ObjectKind::area) ||
            script::runtime::classicIdValue(object) < 0)
            continue;
        // Only the first outline of the name is tried.
        const data::LevelArea* outline = findAreaOutline(world.geometry.areas, areaName(object));
        if (outline != nullptr && pointInPolygon(outline->points, point.x, point.y)) return &object;
    }
    return nullptr;
}

bool isGroundItem(ScriptObject& object) {
    return enabledInPlay(object) && isItemOrWeapon(object) && core::placeValue(object) == 0 &&
           !script::runtime::meshmorphName(object).empty();
}

ScriptObject* groundItemAt(state::World& world, state::Vec2 point) {
    const float fx = std::floor(point.x), fy = std::floor(point.y);
    // The two candidates are kept apart so that a box hit wins over any distance, wherever the two
    // objects stand in the list.
    ScriptObject* boxHit = nullptr;
    ScriptObject* nearest = nullptr;
    // Starting at the reach makes it the limit as well: an item exactly 28 pixels away fails the
    // strict comparison below.
    double best = kGroundItemReach;
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        if (!isGroundItem(object) || script::runtime::classicIdValue(object) < 0) continue;
        const state::ScreenBox& box = object.engine->screen_box;
        if (box.valid != 0) {
            // A box corner that is not a number holds nothing.
            if (std::floor(box.left) <= fx && fx <= std::floor(box.right) && std::floor(box.top) <= fy &&
                fy <= std::floor(box.bottom))
                boxHit = &object;
            // An item with a valid box is judged by that box alone; when the point misses it,
            // being close does not count.
            continue;
        }
        const state::Vec2 at = screenPosOf(world, object);
        const double dx = static_cast<double>(at.x) - point.x, dy = static_cast<double>(at.y) - point.y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
            best = distance;
            nearest = &object;
        }
    }
    return boxHit != nullptr ? boxHit : nearest;
}

std::vector<ExamineRow> objectActions(state::World& world, ScriptObject& target, std::uint16_t vetoMask) {
    std::vector<ExamineRow> rows;
    for (std::uint8_t slot = 0; slot <= 4; ++slot) {
        // A missing variable needs no case of its own: its number, 0 for slot 0 and -1 for the
        // others, goes through the same row lookup.
        const rules::ActionRow* row = actionRowOf(actionNumber(target, slot));
        const std::int32_t number = actionNumber(target, slot);
        if (row != nullptr && !row->name.empty()) rows.push_back({ExamineRowKind::action, slot, nullptr, number});
    }
    // The name depends on j alone, so there is one cache for each j, shared by all targets.
    static VarNameCache keys[9];
    // Five action rows and nine item rows make 14, which leaves one place of the 15 for the
    // closing row.
    for (std::uint32_t j = 0; j < 9 && rows.size() + 1 < kExamineRows; ++j) {
        // A mask of 5, binary 101, skips j 0 and 2.
        if (((vetoMask >> j) & 1u) != 0) continue;
        const std::string key = formatUseItemKey(j);
        const std::string_view name = slotText(script::runtime::cachedObjectVariable(target, keys[j], key));
        if (name.empty()) continue;
        ScriptObject* item = script::runtime::objectByName(*world.runtime, name);
        // Here an item must have an owner to be offered, the reverse of the test in
        // itemsOfSlotVar.
        if (item == nullptr || item->engine == nullptr || state::objectGone(item) || core::ownerText(*item).empty()) continue;
        if (core::kindValue(*item) == kAmmoItemKind && core::countValue(*item) <= 0) continue;
        rows.push_back({ExamineRowKind::item_use, 0, item});
    }
    if (rows.size() >= kExamineRows) rows.resize(kExamineRows - 1);
    rows.push_back({ExamineRowKind::close, 0, nullptr});
    return rows;
}

std::size_t itemsOfSlotVar(state::World& world, ScriptObject& object, std::uint32_t variable, ScriptObject** out,
                           std::size_t room) {
    // Indexed by the variable's number from 1 to 13, hence the extra element. The range check
    // below must come before the index is used.
    static VarNameCache caches[kItemVariables + 1];
    if (variable == 0 || variable > kItemVariables) return 0;
    const std::string key = text::cat("itm_", variable);
    std::string_view names = slotText(script::runtime::cachedObjectVariable(object, caches[variable], key));
    std::size_t count = 0;
    // Reading stops once out is full and drops the remaining names. A name listed twice is stored
    // twice, since nothing compares the entries.
    while (!names.empty() && count < room) {
        const std::size_t comma = names.find(',');
        // Without a comma the count is npos and substr takes the whole rest, after which names
        // becomes empty and ends the loop. The text "a, ,b" gives a, a blank piece that is
        // skipped, and b.
        std::string_view name = names.substr(0, comma);
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        if (name.empty()) continue;
        ScriptObject* item = script::runtime::objectByName(*world.runtime, name);
        // An item somebody carries is not in the container.
        if (item == nullptr || state::objectGone(item) || !core::ownerText(*item).empty()) continue;
        out[count++] = item;
    }
    return count;
}

std::vector<ItemGroup> containerItems(state::World& world, ScriptObject& container) {
    std::vector<ItemGroup> groups;
    for (std::uint32_t j = 1; j <= kItemVariables; ++j) {
        ItemGroup group;
        group.variable = j;
        group.count = static_cast<std::uint32_t>(itemsOfSlotVar(world, container, j, group.items.data(), kGroupItems));
        // Empty variables leave no gap, so a group's index is not its variable's number;
        // group.variable keeps that.
        if (group.count == 0) continue;
        for (std::uint32_t i = 0; i < group.count; ++i) {
            ScriptObject& item = *group.items[i];
            // A stack of 20 rounds listed beside one weapon gives a total of 21, though count is
            // 2.
            const std::int32_t count = core::kindValue(item) == kAmmoItemKind ? core::countValue(item) : 1;
            group.total += static_cast<std::uint32_t>(count);
        }
        groups.push_back(group);
    }
    return groups;
}

float lootScreenLeft(state::World& world, ScriptObject& container, float scrollX) {
    // The fallback is a background x like the other anchors, so the scroll is taken off it too.
    float anchor = 320.0f;
    if (const ObjectPoint at = objectScreenPoint(world, container); at.found) {
        anchor = at.point.x;
    } else if (ScriptObject* hero = world.runtime ? script::runtime::objectByName(*world.runtime, world.selected_hero) : nullptr;
               hero != nullptr && state::isActor(hero)) {
        if (const ObjectPoint seen = objectScreenPoint(world, *hero); seen.found) anchor = seen.point.x;
    }
    const float d = anchor - scrollX;
    // The screen opens on the side with more room. An anchor of 500 with a scroll of 100 gives d
    // 400 and a left edge of 182; d 200 gives 260. The fraction is dropped.
    return std::trunc(d <= 320.0f ? d + 60.0f : d - 218.0f);
}

std::int32_t lootScreenTop(std::size_t rows) {
    // Three rows give 350 - 204 = 146 and a top of 73. Six rows give -58 and a top of -29, above
    // the frame's upper edge. The signed 64-bit type lets the span go below zero.
    const std::int64_t span = 350 - 68 * static_cast<std::int64_t>(rows);
    // Toward minus infinity, as an arithmetic shift halves.
    return static_cast<std::int32_t>(span >= 0 ? span / 2 : -((1 - span) / 2));
}

}  // namespace halvren::world
