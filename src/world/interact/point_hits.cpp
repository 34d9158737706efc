#include "world/interact/point_hits.h"

#include <cmath>
#include <string>

#include "base/text.h"
#include "core/abilities/fighter_setup.h"
#include "script/runtime/runtime.h"
#include "world/interact/ammo_stack.h"
#include "world/interact/area_actions.h"
#include "world/tick/area_outline.h"
#include "world/interact/object_vars.h"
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
    return object.engine != nullptr && !state::objectGone(&object) && object.engine->disabled == 0;
}

bool isKind(const ScriptObject& object, state::ObjectKind kind) { return object.engine->kind == kind; }

bool ownedByPartyHero(state::World& world, ScriptObject& item) {
    const std::string_view owner = ownerText(item);
    if (owner.empty()) return false;
    for (ScriptObject* hero : core::partyHeroes(world))
        if (text::equalsNoCase(hero->name, owner)) return true;
    return false;
}

}  // namespace

bool isItemOrWeapon(const ScriptObject& object) {
    return object.engine != nullptr && (isKind(object, state::ObjectKind::item) || isKind(object, state::ObjectKind::weapon));
}

std::string_view areaName(ScriptObject& area) { return slotText(areanameSlot(area)); }
std::string_view walkpathValue(ScriptObject& area) { return slotText(walkpathSlot(area)); }
std::int32_t examineHiddenValue(ScriptObject& object) { return slotInt(examineHiddenSlot(object)); }
std::int32_t areaHintHidden(ScriptObject& area) { return slotInt(hintHiddenSlot(area)); }
VarSlot* approachXSlot(ScriptObject& object) { return approachXVar(object); }
VarSlot* approachYSlot(ScriptObject& object) { return approachYVar(object); }

AreaPoint areaTargetPoint(state::World& world, ScriptObject& area) {
    const data::LevelArea* outline = findAreaOutline(world.geometry.areas, areaName(area));
    if (outline == nullptr) return {};
    return {{outline->controlPoint[0], outline->controlPoint[1]}, true};
}

ScriptObject* actorAtPoint(state::World& world, state::Vec2 point) {
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        if (!inPlay(object) || !isKind(object, state::ObjectKind::actor)) continue;
        const state::Vec2 at = screenPosOf(world, object);
        if (std::fabs(point.x - at.x) < kActorHalfWidth && point.y > at.y - kActorAbove && point.y < at.y + kActorBelow)
            return &object;
    }
    return nullptr;
}

ScriptObject* areaAtPoint(state::World& world, state::Vec2 point) {
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        if (!inPlay(object) || !isKind(object, state::ObjectKind::area)) continue;
        const data::LevelArea* outline = findAreaOutline(world.geometry.areas, areaName(object));
        if (outline != nullptr && pointInPolygon(outline->points, point.x, point.y)) return &object;
    }
    return nullptr;
}

ScriptObject* groundItemAt(state::World& world, state::Vec2 point) {
    ScriptObject* nearest = nullptr;
    double best = kGroundItemReach;
    for (const auto& owned : world.runtime->objects) {
        ScriptObject& object = *owned;
        if (!inPlay(object) || !isItemOrWeapon(object) || !ownerText(object).empty()) continue;
        const state::Vec2 at = objectScreenPoint(world, object);
        const double dx = static_cast<double>(at.x) - point.x, dy = static_cast<double>(at.y) - point.y;
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance < best) {
            best = distance;
            nearest = &object;
        }
    }
    return nearest;
}

std::vector<ExamineRow> objectActions(state::World& world, ScriptObject& target, std::uint16_t vetoMask) {
    std::vector<ExamineRow> rows;
    for (std::uint8_t slot = 0; slot <= 4; ++slot) {
        const rules::ActionRow* row = actionRowOf(actionNumber(target, slot));
        if (row != nullptr && !row->name.empty()) rows.push_back({ExamineRowKind::action, slot, nullptr});
    }
    static VarNameCache keys[9];
    for (std::uint32_t j = 0; j < 9 && rows.size() + 1 < kExamineRows; ++j) {
        if (((vetoMask >> j) & 1u) != 0) continue;
        const std::string key = formatUseItemKey(j);
        const std::string_view name = slotText(script::runtime::cachedObjectVariable(target, keys[j], key));
        if (name.empty()) continue;
        ScriptObject* item = script::runtime::objectByName(*world.runtime, name);
        if (item == nullptr || item->engine == nullptr || state::objectGone(item) || ownerText(*item).empty()) continue;
        if (itemKindValue(*item) == kAmmoItemKind && countValue(*item) <= 0) continue;
        rows.push_back({ExamineRowKind::item_use, 0, item});
    }
    if (rows.size() >= kExamineRows) rows.resize(kExamineRows - 1);
    rows.push_back({ExamineRowKind::close, 0, nullptr});
    return rows;
}

std::size_t itemsOfSlotVar(state::World& world, ScriptObject& object, std::uint32_t variable, ScriptObject** out,
                           std::size_t room) {
    static VarNameCache caches[kItemVariables + 1];
    if (variable == 0 || variable > kItemVariables) return 0;
    const std::string key = text::cat("itm_", variable);
    std::string_view names = slotText(script::runtime::cachedObjectVariable(object, caches[variable], key));
    std::size_t count = 0;
    while (!names.empty() && count < room) {
        const std::size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        names = comma == std::string_view::npos ? std::string_view() : names.substr(comma + 1);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
        if (name.empty()) continue;
        ScriptObject* item = script::runtime::objectByName(*world.runtime, name);
        if (item == nullptr || state::objectGone(item) || ownedByPartyHero(world, *item)) continue;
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
        if (group.count > 0) groups.push_back(group);
    }
    return groups;
}

}  // namespace halvren::world
