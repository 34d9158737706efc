#pragma once

// What lies under a background point (an actor, an area, an item on the
// ground), the examine menu's rows and a container's item groups.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "script/runtime/object.h"
#include "world/state/world.h"

namespace halvren::world {

// An item or a weapon.
bool isItemOrWeapon(const script::runtime::ScriptObject& object);

// What the pointer's background point is made of; `app` fills it.
struct PointerView {
    float pointerX = 0.0f, pointerY = 0.0f;
    float zoom = 1.0f, worldZoom = 1.0f;
    float marginY = 0.0f;
    float scrollX = 0.0f, scrollY = 0.0f;
};
state::Vec2 backgroundPointOf(const PointerView& view);
// The party hero under the pointer: in a battle the hero standing on the
// tile there (never an enemy or a civilian), else actorAtPoint.
script::runtime::ScriptObject* objectUnderPointer(state::World& world, const PointerView& view);
// The first enabled, placed party hero within 18 pixels across and from 90
// above to 6 below its screen point (bounds exclusive).
script::runtime::ScriptObject* actorAtPoint(state::World& world, state::Vec2 point);
// The first enabled area of a classic id of 0 or more whose outline (the
// first of its `areaname`) holds the point.
script::runtime::ScriptObject* areaAtPoint(state::World& world, state::Vec2 point);
// An enabled item or weapon lying on the ground (place 0) with a model.
bool isGroundItem(script::runtime::ScriptObject& object);
// The last ground item whose drawn box holds the floored point, else the
// nearest without a box within 28 pixels (the earlier on a tie).
script::runtime::ScriptObject* groundItemAt(state::World& world, state::Vec2 point);

// One row of an examine menu.
enum class ExamineRowKind : std::uint8_t { action = 0, item_use = 1, close = 2 };
struct ExamineRow {
    ExamineRowKind kind = ExamineRowKind::close;
    std::uint8_t action = 0;  // the action variable's slot of an action row: 0 `action`, 1 to 4 `action<N>`
    script::runtime::ScriptObject* item = nullptr;  // of an item use
    std::int32_t number = 0;  // the action number of an action row
};
inline constexpr std::size_t kExamineRows = 15;
// The target's actions of slots 0 to 4 that name an Action row with a name,
// the use_item_<j> items the hero may use (carried, live, not an empty
// ammunition stack, bit j of the mask clear), then the closing row; at most 15.
std::vector<ExamineRow> objectActions(state::World& world, script::runtime::ScriptObject& target, std::uint16_t vetoMask);

inline constexpr std::uint32_t kItemVariables = 13;
inline constexpr std::size_t kGroupItems = 13;
// The objects one itm_<j> variable of a container lists.
struct ItemGroup {
    std::array<script::runtime::ScriptObject*, kGroupItems> items{};
    std::uint32_t count = 0;
    std::uint32_t variable = 0;  // j
    std::uint32_t total = 0;     // the ammunition's counts, 1 for every other object
};
// One group per itm_1 … itm_13 that lists anything, in variable order.
std::vector<ItemGroup> containerItems(state::World& world, script::runtime::ScriptObject& container);
// The live objects of the names in itm_<j> (split at commas, blanks trimmed,
// empty pieces skipped) whose owner is no non-empty text, at most `room`.
std::size_t itemsOfSlotVar(state::World& world, script::runtime::ScriptObject& object, std::uint32_t variable,
                           script::runtime::ScriptObject** out, std::size_t room);

// The loot screen's left edge: the container's screen point (the selected
// hero's without one, else 320) after the scroll; 60 pixels right of it at
// or left of 320, else 218 to its left.
float lootScreenLeft(state::World& world, script::runtime::ScriptObject& container, float scrollX);
// The loot rows' top: (350 − 68 × rows) halved by an arithmetic shift.
std::int32_t lootScreenTop(std::size_t rows);

// The area's variables the clicks read.
std::string_view areaName(script::runtime::ScriptObject& area);
std::string_view walkpathValue(script::runtime::ScriptObject& area);
std::int32_t examineHiddenValue(script::runtime::ScriptObject& object);
std::int32_t areaHintHidden(script::runtime::ScriptObject& area);
script::runtime::VarSlot* approachXSlot(script::runtime::ScriptObject& object);
script::runtime::VarSlot* approachYSlot(script::runtime::ScriptObject& object);

// The background point of the named point of the area's `areaname` (its
// outline's control point); found false without an outline of that name.
struct AreaPoint {
    state::Vec2 point;
    bool found = false;
};
AreaPoint areaTargetPoint(state::World& world, script::runtime::ScriptObject& area);

}  // namespace halvren::world
