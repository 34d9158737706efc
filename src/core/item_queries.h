#pragma once

// The read-only item and hero queries the HUD, the item screens, the battle
// rules, the AI, the world code and the console share: typed readers of
// single object variables, an owner's item lists, stack totals, whether a
// hero shows a weapon, what the panels show of a hero and an item's hover
// label. Main thread only; nothing here allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "classic/classic_texts.h"
#include "classic/object_row_cache.h"
#include "script/runtime/object.h"

namespace halvren::script::runtime {
struct ScriptRuntime;
}
namespace halvren::world::state {
struct GameUiState;
}

namespace halvren::core {

using script::runtime::ScriptObject;
using script::runtime::VarSlot;

// The world's objects in registry order (`runtime.objects`).
using ObjectList = std::span<const std::unique_ptr<ScriptObject>>;

// Each reader keeps its name's id once interned (never interning it) and the
// index where it last found the variable. Values read as 32-bit ints by
// `script::valueAsInt`; a missing variable reads 0.
using script::runtime::countSlot;
std::int32_t countValue(ScriptObject& object);
VarSlot* walkRangeSlot(ScriptObject& object);
std::int32_t walkRangeValue(ScriptObject& object);
VarSlot* ammoSlot(ScriptObject& object);
std::int32_t ammoValue(ScriptObject& object);
VarSlot* levelSlot(ScriptObject& object);
std::int32_t levelValue(ScriptObject& object);
std::int32_t maxDamageValue(ScriptObject& object);
VarSlot* damageKindSlot(ScriptObject& object);
std::int32_t damageKindValue(ScriptObject& object);
// `kind`, else `damage_kind`.
std::int32_t kindValue(ScriptObject& object);
std::int32_t placeValue(ScriptObject& object);
// The `owner` text; empty when missing or not a string.
std::string_view ownerText(ScriptObject& object);
// Any variable by name, looked up on every call (never interned, no statics).
std::int32_t intVariableByName(ScriptObject& object, std::string_view name);

// Owner texts match when equal after folding ASCII A-Z only.
bool sameOwner(std::string_view a, std::string_view b);
// An item or weapon that is not disabled.
bool isItemObject(const ScriptObject& object);

// An item stack: its first object and its count.
struct ItemListEntry {
    ScriptObject* object = nullptr;
    std::int32_t count = 0;
};
inline constexpr std::size_t kItemListRoom = 512;
using ItemListStorage = std::array<ItemListEntry, kItemListRoom>;

// The first item object the owner (by name) holds at the place; place 0
// (the ground) never matches.
ScriptObject* findItemAt(ObjectList objects, const ScriptObject& owner, std::int32_t place);
// The owner's usable backpack items (medicine, ammunition with rounds,
// weapons), stacked by classic id, weapons each followed by their ammunition.
std::span<ItemListEntry> backpackItemsOf(ObjectList objects, const ScriptObject& owner, ItemListStorage& storage);
// The backpack items of one inventory tab (0 weapons and ammunition, 1
// medicine and armour, 2 the rest, of every owner), stacked.
std::span<ItemListEntry> listTabItems(std::uint8_t tab, ObjectList objects, const ScriptObject& owner,
                                      ItemListStorage& storage);
// Each weapon followed by the first stack of its ammunition, then the other
// ammunition, then the rest; a list above 512 entries is left as it is.
void orderWeaponsWithAmmo(std::span<ItemListEntry> entries);
// The total `count` of the owner's items of a classic id, wherever they lie;
// an empty owner totals the items nobody owns.
std::int64_t countHeldItemsOf(ObjectList objects, std::string_view owner, std::int32_t classicId);

struct HeroDisplayInfo {
    classic::HeroRowSet rows;
    std::string_view label;
    std::string_view portrait;
};
HeroDisplayInfo heroDisplayInfo(script::runtime::ScriptRuntime& runtime, ScriptObject& hero);
// False when the hero's HiddenWeapons row lists the weapon.
bool weaponShownFor(script::runtime::ScriptRuntime& runtime, ScriptObject& hero, ScriptObject& weapon);

// The item's hover name; none without a text table. With one, the label's
// suffix (medicine's hit points, a weapon's skill level) and its colour are
// written into the UI state.
std::optional<std::string_view> itemLabel(world::state::GameUiState& ui, ScriptObject& hero, ScriptObject& item,
                                          const classic::ClassicTextTable* table);
// The table's non-empty text of the id, else the fallback.
std::string_view textByIdIn(const classic::ClassicTextTable* table, std::uint32_t id, std::string_view fallback);

}  // namespace halvren::core
