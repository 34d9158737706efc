/*
 * Reads script variables of item and hero objects by name, and from them builds item lists, counts
 * and display texts. The small readers turn a missing variable into 0 or empty text, so the
 * filters above them need no separate check. The two list builders walk the objects, filter them
 * by place, owner and kind, stack equal classic ids into the caller's storage and return a span
 * over it, so that storage must outlive the span. Weapon lists then pass through a reordering step
 * that puts ammo behind the weapon using it.
 */
#include "core/item_queries.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "base/text.h"
#include "classic/entity_table.h"
#include "script/runtime/item_places.h"
#include "script/runtime/runtime.h"
#include "script/runtime/trait_calls.h"
#include "script/symbols.h"
#include "world/state/item_kinds.h"
#include "world/state/view/game_ui_state.h"
#include "world/state/world.h"

namespace halvren::core {

namespace {

using world::state::ObjectKind;

// One reader's name: its id once the name exists, and where it was last found.
struct NameCell {
    // Stays false until the name has a symbol, so a name asked for too early is looked up again on
    // the next call.
    bool resolved = false;
    script::SymbolId id = 0;
    std::uint32_t hint = 0;
};

// A cell must always be passed with the same name: once resolved, only its id counts, so a cell
// resolved for "level" would still read level if handed "ammo". Null means that the symbol does
// not exist yet or that no slot was found in this object.
VarSlot* cellSlot(ScriptObject& object, NameCell& cell, std::string_view name) {
    if (!cell.resolved) {
        const std::optional<script::SymbolId> id = script::lookupSymbol(name);
        if (!id) return nullptr;
        cell.id = *id;
        cell.resolved = true;
    }
    return object.vars.slotOf(cell.id, cell.hint);
}

// A missing variable and a stored 0 look alike here; callers that must tell them apart need the
// slot itself.
std::int32_t slotInt(const VarSlot* slot) { return slot != nullptr ? script::valueAsInt(slot->value) : 0; }

// Values of other kinds are not converted; they read as empty text, just like a missing slot.
std::string_view slotString(const VarSlot* slot) {
    if (slot == nullptr || slot->value.kind != script::ValueKind::string) return {};
    return slot->value.payload.s;
}

bool isWeaponObject(const ScriptObject& object) {
    return object.engine != nullptr && object.engine->kind == ObjectKind::weapon;
}

std::int32_t hpOf(ScriptObject& object) {
    static NameCell cell;
    return slotInt(cellSlot(object, cell, "hp"));
}

// Stacks onto the first entry of the same classic id, else appends while room is left.
void stackItem(ItemListStorage& storage, std::size_t& count, ScriptObject& object) {
    // Ammo adds its own count, everything else adds 1: ammo objects of 10 and 5 with one id become
    // a single entry of 15, while two weapons of one id become an entry of 2. The entry keeps
    // pointing at the first object met.
    const std::int32_t add = kindValue(object) == world::state::kAmmoItemKind ? countValue(object) : 1;
    const std::int32_t id = script::runtime::classicIdValue(object);
    for (std::size_t i = 0; i < count; ++i) {
        if (script::runtime::classicIdValue(*storage[i].object) != id) continue;
        // Wraps as the 32-bit sum does rather than overflowing.
        storage[i].count = static_cast<std::int32_t>(static_cast<std::uint32_t>(storage[i].count) +
                                                     static_cast<std::uint32_t>(add));
        return;
    }
    // With the storage full, an object of a new id is left out, but one whose id is already listed
    // has still been added above.
    if (count < storage.size()) storage[count++] = {&object, add};
}

// Weapons are settled by their engine kind first, because kindValue can fall back to damage_kind,
// and that number would then be taken for an item kind.
std::uint8_t tabOf(ScriptObject& object) {
    if (isWeaponObject(object)) return 0;
    switch (kindValue(object)) {
        case world::state::kAmmoItemKind: return 0;
        case world::state::kMedicineItemKind:
        case world::state::kArmorItemKind: return 1;
        default: return 2;
    }
}

// Writes `parts` one after another; false when they do not fit.
bool writeSuffix(world::state::HoverSuffix& suffix, std::initializer_list<std::string_view> parts) {
    std::size_t at = 0;
    for (std::string_view part : parts) {
        // `at` never exceeds the buffer size, so the subtraction cannot wrap. On failure earlier
        // parts may already be in the buffer while length is unchanged, which is why callers reset
        // length themselves.
        if (part.size() > suffix.bytes.size() - at) return false;
        part.copy(suffix.bytes.data() + at, part.size());
        at += part.size();
    }
    suffix.length = static_cast<std::uint8_t>(at);
    return true;
}

}  // namespace

std::int32_t countValue(ScriptObject& object) { return slotInt(countSlot(object)); }

VarSlot* walkRangeSlot(ScriptObject& object) {
    // One cell serves all objects: the symbol id is the same for each of them, and only the hint
    // changes from call to call.
    static NameCell cell;
    return cellSlot(object, cell, "walk_range");
}
std::int32_t walkRangeValue(ScriptObject& object) { return slotInt(walkRangeSlot(object)); }

VarSlot* ammoSlot(ScriptObject& object) {
    static NameCell cell;
    return cellSlot(object, cell, "ammo");
}
std::int32_t ammoValue(ScriptObject& object) { return slotInt(ammoSlot(object)); }

VarSlot* levelSlot(ScriptObject& object) {
    static NameCell cell;
    return cellSlot(object, cell, "level");
}
std::int32_t levelValue(ScriptObject& object) { return slotInt(levelSlot(object)); }

std::int32_t maxDamageValue(ScriptObject& object) {
    static NameCell cell;
    return slotInt(cellSlot(object, cell, "max_damage"));
}

VarSlot* damageKindSlot(ScriptObject& object) {
    static NameCell cell;
    return cellSlot(object, cell, "damage_kind");
}
std::int32_t damageKindValue(ScriptObject& object) { return slotInt(damageKindSlot(object)); }

// A kind variable wins even when it holds 0; damage_kind is consulted only when there is no kind
// slot. With neither, the result is 0.
std::int32_t kindValue(ScriptObject& object) {
    if (const VarSlot* slot = script::runtime::kindSlot(object)) return script::valueAsInt(slot->value);
    return damageKindValue(object);
}

std::int32_t placeValue(ScriptObject& object) { return slotInt(script::runtime::placeSlot(object)); }

std::string_view ownerText(ScriptObject& object) { return slotString(script::runtime::ownerSlot(object)); }

// The name differs between calls, so nothing is cached: each call looks the symbol up and searches
// from hint 0. An unknown name gives 0.
std::int32_t intVariableByName(ScriptObject& object, std::string_view name) {
    const std::optional<script::SymbolId> id = script::lookupSymbol(name);
    if (!id) return 0;
    std::uint32_t hint = 0;
    return slotInt(object.vars.slotOf(*id, hint));
}

bool sameOwner(std::string_view a, std::string_view b) { return text::equalsNoCase(a, b); }

bool isItemObject(const ScriptObject& object) {
    const world::state::WorldObject* record = object.engine;
    return record != nullptr && (record->kind == ObjectKind::item || record->kind == ObjectKind::weapon) &&
           record->disabled == 0;
}

ScriptObject* findItemAt(ObjectList objects, const ScriptObject& owner, std::int32_t place) {
    // An object without a place variable also reads as place 0, so searching for 0 would return an
    // owned item that has no place at all.
    if (place == 0) return nullptr;
    for (const auto& held : objects) {
        ScriptObject& object = *held;
        // A spent (disabled) weapon still in hand is found: the weapon choice gives way from it.
        const world::state::WorldObject* record = object.engine;
        if (record == nullptr || (record->kind != ObjectKind::item && record->kind != ObjectKind::weapon)) continue;
        if (!sameOwner(ownerText(object), owner.name)) continue;
        if (placeValue(object) == place) return &object;
    }
    return nullptr;
}

std::span<ItemListEntry> backpackItemsOf(ObjectList objects, const ScriptObject& owner, ItemListStorage& storage) {
    std::size_t count = 0;
    for (const auto& held : objects) {
        ScriptObject& object = *held;
        if (!isItemObject(object) || placeValue(object) != script::runtime::kBackpackPlace ||
            !sameOwner(ownerText(object), owner.name))
            continue;
        const std::int32_t kind = kindValue(object);
        // Armor and other kinds are left out here, unlike in listTabItems, and so is ammo whose
        // count is 0 or less.
        const bool usable = isWeaponObject(object) || kind == world::state::kMedicineItemKind ||
                            (kind == world::state::kAmmoItemKind && countValue(object) > 0);
        if (usable) stackItem(storage, count, object);
    }
    const std::span<ItemListEntry> list(storage.data(), count);
    orderWeaponsWithAmmo(list);
    return list;
}

std::span<ItemListEntry> listTabItems(std::uint8_t tab, ObjectList objects, const ScriptObject& owner,
                                      ItemListStorage& storage) {
    std::size_t count = 0;
    for (const auto& held : objects) {
        ScriptObject& object = *held;
        if (!isItemObject(object) || placeValue(object) != script::runtime::kBackpackPlace) continue;
        if (tabOf(object) != tab) continue;
        // Tab 2 lists backpack items of any owner; the other tabs list only those of the given
        // one.
        if (tab != 2 && !sameOwner(ownerText(object), owner.name)) continue;
        // Only ammo is dropped for an empty count; other kinds stay listed whatever their count
        // says.
        if (kindValue(object) == world::state::kAmmoItemKind && countValue(object) <= 0) continue;
        stackItem(storage, count, object);
    }
    const std::span<ItemListEntry> list(storage.data(), count);
    if (tab == 0) orderWeaponsWithAmmo(list);
    return list;
}

// Reorders in place: each weapon followed by its ammo, then leftover ammo, then the rest, each
// group in its old order. For example ammo 7, weapon A using 9, a medicine, weapon B using 7, ammo
// 9 becomes A, ammo 9, B, ammo 7, medicine.
void orderWeaponsWithAmmo(std::span<ItemListEntry> entries) {
    // The copy and the marks have room for kItemListRoom entries, so a longer span is left as it
    // is.
    if (entries.size() > kItemListRoom) return;
    ItemListStorage copy;
    std::array<bool, kItemListRoom> marked{};
    std::size_t out = 0;
    const auto isAmmo = [](const ItemListEntry& entry) {
        return kindValue(*entry.object) == world::state::kAmmoItemKind;
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (marked[i] || !isWeaponObject(*entries[i].object)) continue;
        copy[out++] = entries[i];
        marked[i] = true;
        // The weapon's ammo variable is compared with classic ids, so it names the ammo rather
        // than counting it; 0 or less means there is none to look for.
        const std::int32_t ammo = ammoValue(*entries[i].object);
        if (ammo <= 0) continue;
        for (std::size_t j = 0; j < entries.size(); ++j) {
            if (marked[j] || !isAmmo(entries[j]) || script::runtime::classicIdValue(*entries[j].object) != ammo) continue;
            copy[out++] = entries[j];
            // Marking gives the ammo to the first weapon that uses it; a later weapon sharing it
            // is listed without ammo behind it.
            marked[j] = true;
            break;
        }
    }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!marked[i] && isAmmo(entries[i])) {
            copy[out++] = entries[i];
            marked[i] = true;
        }
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!marked[i]) copy[out++] = entries[i];
    // Every entry has been copied exactly once by now, so `out` equals the span's size and the
    // whole span is overwritten.
    std::copy(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(out), entries.begin());
}

// Place is not checked, so items outside the backpack count too. An item without a count variable
// adds 0, not 1 as in stackItem, and the 64-bit total keeps many 32-bit counts from overflowing.
std::int64_t countHeldItemsOf(ObjectList objects, std::string_view owner, std::int32_t classicId) {
    std::int64_t total = 0;
    for (const auto& held : objects) {
        ScriptObject& object = *held;
        if (!isItemObject(object) || script::runtime::classicIdValue(object) != classicId) continue;
        // An empty name matches exactly the items whose owner text is empty.
        if (!sameOwner(ownerText(object), owner)) continue;
        total += countValue(object);
    }
    return total;
}

HeroDisplayInfo heroDisplayInfo(script::runtime::ScriptRuntime& runtime, ScriptObject& hero) {
    const script::runtime::ObjectIdentity who = script::runtime::objectIdentity(runtime, hero);
    HeroDisplayInfo info;
    info.rows = classic::pickHeroRows({who.className, who.name, who.classicId});
    info.label = textByIdIn(classic::currentClassicTexts(),
                            static_cast<std::uint32_t>(script::runtime::classicIdValue(hero)), hero.name);
    static NameCell portrait;
    // A portrait that is missing, empty or not a string gives way to the hero's name.
    const std::string_view named = slotString(cellSlot(hero, portrait, "portrait"));
    info.portrait = named.empty() ? hero.name : named;
    return info;
}

// A weapon is shown unless the hero's row lists it; a hero without such a row hides nothing.
bool weaponShownFor(script::runtime::ScriptRuntime& runtime, ScriptObject& hero, ScriptObject& weapon) {
    const HeroDisplayInfo info = heroDisplayInfo(runtime, hero);
    const rules::HiddenWeaponsRow* row = info.rows.hiddenWeapons;
    if (row == nullptr) return true;
    const std::int32_t id = script::runtime::classicIdValue(weapon);
    const rules::ObjectList& list = row->weapons;
    for (std::uint32_t i = 0; i < list.numbers.count; ++i) {
        // Names and numbers are paired by index, and the names may run out first. A name that is
        // present decides alone and the number beside it is ignored; the number counts only where
        // the name is empty.
        const std::string_view name = i < list.names.count ? list.names[i] : std::string_view{};
        if (name.empty()) {
            if (list.numbers[i] == id) return false;
            continue;
        }
        // A name the entity table lacks matches no weapon (not every weapon of id 0).
        const std::optional<std::uint32_t> named = classic::findNamedId(name);
        if (named && static_cast<std::int32_t>(*named) == id) return false;
    }
    return true;
}

// Returns the name and, as a side effect, leaves the suffix and its colour in `ui`. Without a
// table nothing is touched, so an earlier suffix stays there.
std::optional<std::string_view> itemLabel(world::state::GameUiState& ui, ScriptObject& hero, ScriptObject& item,
                                          const classic::ClassicTextTable* table) {
    if (table == nullptr) return std::nullopt;
    const std::string_view name =
        textByIdIn(table, static_cast<std::uint32_t>(script::runtime::classicIdValue(item)), item.name);
    world::state::HoverSuffix& suffix = ui.hover_suffix;
    suffix.length = 0;
    // Sixteen characters hold any 32-bit number, the longest being -2147483648 with 11, so
    // to_chars cannot run out of room.
    char digits[16];
    if (kindValue(item) == world::state::kMedicineItemKind) {
        const auto end = std::to_chars(digits, digits + sizeof digits, hpOf(item)).ptr;
        // An hp of 30 with the fallback text gives " +30HP"; a suffix that does not fit is dropped
        // whole rather than cut.
        if (!writeSuffix(suffix, {" +", std::string_view(digits, static_cast<std::size_t>(end - digits)),
                                  textByIdIn(table, 576, "HP")}))
            suffix.length = 0;
        suffix.colour = {0, 255, 255};
    } else if (isWeaponObject(item)) {
        // Level 1 stands when the hero has no engine record or no skill entry for this weapon's
        // classic id. A stored level below 1 shows no suffix.
        std::int32_t level = 1;
        const auto classicId = static_cast<std::uint32_t>(script::runtime::classicIdValue(item));
        if (hero.engine != nullptr)
            for (const world::state::WeaponSkill& skill : hero.engine->weaponSkills)
                if (skill.weaponClass == classicId) {
                    level = skill.level;
                    break;
                }
        if (level >= 1) {
            const auto end = std::to_chars(digits, digits + sizeof digits, level).ptr;
            if (!writeSuffix(suffix, {" ", textByIdIn(table, 577, "Lv."),
                                      std::string_view(digits, static_cast<std::size_t>(end - digits))}))
                suffix.length = 0;
        }
        suffix.colour = {255, 255, 0};
    }
    return name;
}

// An empty text in the table counts as missing, so a blank entry does not hide the fallback. The
// result is a view of the table's text or of the fallback, not a copy.
std::string_view textByIdIn(const classic::ClassicTextTable* table, std::uint32_t id, std::string_view fallback) {
    if (table == nullptr) return fallback;
    const auto found = table->texts.find(static_cast<std::int32_t>(id));
    return found != table->texts.end() && found->second.data() != nullptr && !found->second.empty() ? found->second
                                                                                                     : fallback;
}

}  // namespace halvren::core
